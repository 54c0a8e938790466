// The registry: a text-file store of keys and typed values.
//
// The store lives in the file named by KESTO_REGISTRY (default
// $XDG_CONFIG_HOME/kesto/registry.txt, else ~/.config/kesto/registry.txt)
// and every change rewrites it through a temporary file and a rename.
// Key paths are written the Windows way, root first:
//   "HKEY_LOCAL_MACHINE\SOFTWARE\VZ Raruvo\..."  (HKLM, HKCU, HKCR, HKU too)
// Key and value names compare without regard to case.  A key exists once
// something created it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

enum RegType : uint32_t {
    REG_NONE = 0,
    REG_SZ = 1,
    REG_EXPAND_SZ = 2,
    REG_BINARY = 3,
    REG_DWORD = 4,
    REG_MULTI_SZ = 7,
};

struct RegValue {
    uint32_t type = REG_NONE;
    std::vector<uint8_t> data;     // strings keep their final NUL
};

std::string reg_storepath();

bool reg_keyexists(const std::string& key);
bool reg_createkey(const std::string& key);          // with its parents
bool reg_deletekey(const std::string& key);          // with its subkeys
bool reg_setvalue(const std::string& key, const std::string& name, const RegValue& v);
bool reg_getvalue(const std::string& key, const std::string& name, RegValue& v);
bool reg_deletevalue(const std::string& key, const std::string& name);
// The index-th direct subkey or value name; false past the end.
bool reg_enumkey(const std::string& key, uint32_t index, std::string& name);
bool reg_enumvalue(const std::string& key, uint32_t index, std::string& name);

// Helpers for the common value types.
bool reg_setstring(const std::string& key, const std::string& name, const std::string& s);
bool reg_getstring(const std::string& key, const std::string& name, std::string& s);
bool reg_setdword(const std::string& key, const std::string& name, uint32_t v);
bool reg_getdword(const std::string& key, const std::string& name, uint32_t& v);

// The canonical form of a key path ("" when its root is unknown).
std::string reg_canonkey(const std::string& key);

} // namespace plat
