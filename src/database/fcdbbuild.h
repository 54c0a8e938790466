// Writes the three database images from plain lists of groups, teams and
// players: the sample data generator and the tests' small fixtures share
// it.  Records are written in the order given (a valid database lists each
// table by ascending id).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "database/fcdbview.h"

struct FcdbBuildGroup {
    uint16_t id;
    uint16_t word;
    uint8_t subgroups;          // the items are group ids
    uint8_t flag;
    std::vector<uint16_t> items;
    std::string name;
};

struct FcdbBuildTeam {
    FcdbTeamFields fields;
    std::string shortCode;      // at most 5 characters
    std::string shortName;      // at most 10
    std::string name;           // at most 31
};

struct FcdbBuildPlayer {
    FcdbPlayerFields fields;
    std::string surname;        // at most 17
};

struct FcdbBuiltImages {
    std::vector<uint8_t> main;
    std::vector<uint8_t> teamText;
    std::vector<uint8_t> playerText;
};

FcdbBuiltImages FCDB_buildImages(const std::vector<FcdbBuildGroup>& groups, const std::vector<FcdbBuildTeam>& teams,
                                 const std::vector<FcdbBuildPlayer>& players);
