// The fetched-script check: a script that came over HTTP runs only when a
// detached Ed25519 signature over its exact bytes, fetched from the same
// address with ".sig" appended, verifies against a trusted public key.
//
// Trusted keys live in the text file "trusted.keys" beside the launcher
// program: one key a line, its 32 raw bytes as 64 hex digits or as base64;
// '#' starts a comment; blank lines and lines that hold no key are skipped.
// A signature file holds the 64-byte signature raw, or as 128 hex digits
// or base64 text (white space around it ignored).
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

using TrustKey = std::array<uint8_t, 32>;
using TrustSignature = std::array<uint8_t, 64>;

std::vector<TrustKey> trust_parse_keys(const std::string& text);
bool trust_parse_signature(const std::vector<uint8_t>& data, TrustSignature& sig);

// True when 'sig' over 'message' verifies against one of 'keys'.
bool trust_verify(const std::vector<uint8_t>& message, const TrustSignature& sig, const std::vector<TrustKey>& keys);

// The keys file: "trusted.keys" in the program's folder unless set.
std::string trust_keys_file();
void trust_set_keys_file(const std::string& host_path);

// The whole check for a script fetched from 'url': no keys file, no
// signature, or one that does not verify all fail.
bool trust_check_fetched_script(const std::string& url, const std::vector<uint8_t>& script);
