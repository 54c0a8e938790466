// seqcheck DIR: binds DIR/dataingame/moai.viv and DIR/dataingame/aiseqs.tbi
// through the match's loaders and checks the sequence table's rules.  One
// line a problem, then the count; a non-zero exit when there are problems.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "seqrules.h"

namespace {

bool readfile(const std::string& path, std::vector<char>* out)
{
    std::ifstream f(path, std::ios::binary);
    if (!f)
        return false;
    out->assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: seqcheck DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    std::vector<char> motions, table;
    if (!readfile(dir + "/dataingame/moai.viv", &motions) || !readfile(dir + "/dataingame/aiseqs.tbi", &table)) {
        fprintf(stderr, "seqcheck: cannot read moai.viv and aiseqs.tbi below %s/dataingame\n", dir.c_str());
        return 2;
    }
    const std::vector<std::string> problems = seqcheck_run(motions.data(), motions.size(), table.data(), table.size());
    for (const std::string& p : problems)
        printf("seqcheck: %s\n", p.c_str());
    printf("seqcheck: 452 entries, %zu problems\n", problems.size());
    return problems.empty() ? 0 : 1;
}
