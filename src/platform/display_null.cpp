// The headless display: surfaces in memory, frames counted and checksummed
// (and dumped when asked), input from a script.
#include "platform/display.h"

namespace plat {

namespace {

class NullDisplay : public Display {
public:
    NullDisplay() { setmodelist(standardmodes(1024, 768)); }
    const char* name() const override { return "null"; }

protected:
    bool openwin(int, int, bool, const std::string&) override { return true; }
    void closewin() override {}
    bool applymode(const DisplayMode&, bool) override { return true; }
    void pumpevents() override {}
    void waitevents(int timeout_ms) override { queue().waitnonempty(timeout_ms); }
    void show(const Frame&) override {}
    bool showsframes() const override { return false; }
};

} // namespace

std::unique_ptr<Display> display_null()
{
    return std::make_unique<NullDisplay>();
}

} // namespace plat
