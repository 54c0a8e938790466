// The fetched-script check, over OpenSSL's Ed25519.
#include "launcher/trust.h"

#include "launcher/http.h"
#include "platform/path.h"

#include <openssl/evp.h>

#include <fstream>
#include <iterator>
#include <mutex>

namespace {

// Guards g_keys_file; the getter returns a copy, so no caller holds a reference to it once the
// lock is released.
std::mutex g_keys_lock;
std::string g_keys_file;   // empty: beside the program

int hexval(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

int b64val(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    return c == '+' ? 62 : c == '/' ? 63 : -1;
}

// Takes exactly 2 * n digits of either case: "1f" gives 1 << 4 | 15 = 31. A bad digit found late
// leaves earlier bytes of 'out' already written, so callers must go by the result.
bool from_hex(const std::string& s, uint8_t* out, size_t n)
{
    if (s.size() != 2 * n)
        return false;
    for (size_t i = 0; i < n; ++i) {
        int hi = hexval(s[2 * i]), lo = hexval(s[2 * i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        out[i] = (uint8_t)(hi << 4 | lo);
    }
    return true;
}

// Standard base64 with its '=' padding, exactly 'n' bytes.
bool from_base64(const std::string& s, uint8_t* out, size_t n)
{
    // For text that is empty or all '=', npos + 1 wraps to 0 and the body is empty.
    size_t body = s.find_last_not_of('=') + 1;
    // A 32-byte key needs (32 + 2) / 3 * 4 = 44 characters with one '=', a 64-byte signature 88
    // with two.
    if (s.size() != (n + 2) / 3 * 4 || s.size() - body != (3 - n % 3) % 3)
        return false;
    uint32_t v = 0;
    int bits = 0;
    size_t got = 0;
    for (size_t i = 0; i < body; ++i) {
        int d = b64val(s[i]);
        if (d < 0)
            return false;
        // At most 12 bits are pending here, so the mask drops only bits already written out.
        v = (v << 6 | (uint32_t)d) & 0xFFFFFF;
        bits += 6;
        if (bits >= 8 && got < n) {
            bits -= 8;
            out[got++] = (uint8_t)(v >> bits);
        }
    }
    return got == n;
}

bool decode_text(const std::string& s, uint8_t* out, size_t n)
{
    // The forms cannot be confused, as their lengths differ: 64 against 44 characters for a key,
    // 128 against 88 for a signature.
    return from_hex(s, out, n) || from_base64(s, out, n);
}

std::string trim(const std::string& s)
{
    const char* ws = " \t\r\n";
    size_t b = s.find_first_not_of(ws);
    if (b == std::string::npos)
        return "";
    return s.substr(b, s.find_last_not_of(ws) - b + 1);
}

bool verify_one(const std::vector<uint8_t>& message, const TrustSignature& sig, const TrustKey& key)
{
    EVP_PKEY* pkey = EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key.data(), key.size());
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    // Ed25519 does its own hashing, so no digest is named and the message goes in whole. Only a
    // result of 1 means verified; errors can be negative.
    bool ok = pkey && ctx && EVP_DigestVerifyInit(ctx, nullptr, nullptr, nullptr, pkey) == 1 &&
              EVP_DigestVerify(ctx, sig.data(), sig.size(), message.data(), message.size()) == 1;
    // Both free calls accept null, so this one exit also serves a failed allocation or key.
    EVP_MD_CTX_free(ctx);
    EVP_PKEY_free(pkey);
    return ok;
}

} // namespace

std::vector<TrustKey> trust_parse_keys(const std::string& text)
{
    std::vector<TrustKey> keys;
    size_t p = 0;
    while (p < text.size()) {
        size_t e = text.find('\n', p);
        if (e == std::string::npos)
            e = text.size();
        std::string line = text.substr(p, e - p);
        // Without a '#', find gives npos and substr keeps the whole line. The trim also removes
        // the '\r' of a CRLF file.
        line = trim(line.substr(0, line.find('#')));
        TrustKey k;
        if (decode_text(line, k.data(), k.size()))
            keys.push_back(k);
        p = e + 1;
    }
    return keys;
}

bool trust_parse_signature(const std::vector<uint8_t>& data, TrustSignature& sig)
{
    // Size alone settles the form, since neither text form fits in 64 bytes.
    if (data.size() == sig.size()) {
        std::copy(data.begin(), data.end(), sig.begin());
        return true;
    }
    return decode_text(trim(std::string(data.begin(), data.end())), sig.data(), sig.size());
}

bool trust_verify(const std::vector<uint8_t>& message, const TrustSignature& sig, const std::vector<TrustKey>& keys)
{
    for (const TrustKey& k : keys)
        if (verify_one(message, sig, k))
            return true;
    return false;
}

std::string trust_keys_file()
{
    std::lock_guard<std::mutex> g(g_keys_lock);
    return g_keys_file.empty() ? plat::programdir() + "trusted.keys" : g_keys_file;
}

void trust_set_keys_file(const std::string& host_path)
{
    std::lock_guard<std::mutex> g(g_keys_lock);
    // An empty path brings back the default beside the program.
    g_keys_file = host_path;
}

bool trust_check_fetched_script(const std::string& url, const std::vector<uint8_t>& script)
{
    std::ifstream f(trust_keys_file(), std::ios::binary);
    if (!f)
        return false;
    std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::vector<TrustKey> keys = trust_parse_keys(text);
    TrustSignature sig;
    // Keys are tested first, so nothing is fetched when no key could verify it.
    if (keys.empty() || !trust_parse_signature(fetch_url(url + ".sig"), sig))
        return false;
    return trust_verify(script, sig, keys);
}
