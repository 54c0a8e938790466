// The sound library reports its stops on standard output; death tests read
// standard error, so the statement runs with one joined to the other.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#define EXPECT_SNDFATAL(statement, regex)                                                                    \
    EXPECT_EXIT(                                                                                             \
        {                                                                                                    \
            dup2(2, 1);                                                                                      \
            statement;                                                                                       \
        },                                                                                                   \
        testing::ExitedWithCode(3), regex)
