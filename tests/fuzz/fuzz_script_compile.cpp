// Launcher scripts: compile any text, list it, and run what compiles with
// every native unbound and a step limit.
#include <cstddef>
#include <cstdint>

#include "launcher/compile.h"
#include "launcher/disasm.h"
#include "launcher/vocab.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    register_vocabulary();
    const ScriptProgram* p = compile_script(reinterpret_cast<const char*>(data), size);
    if (p) {
        disassemble(p);
        int status = run_script(p, 20000);
        if (status < SCRIPT_OK || status > SCRIPT_STEP_LIMIT)
            __builtin_trap();
    }
    vocab_reset();
    return 0;
}
