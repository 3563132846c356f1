// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
// The program finds the engine's places where the desktop's base folders say, as the
// environment it was started with gives them.
#include "app/EnginePlacesFromEnvironment.h"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <unistd.h>

namespace {

// A fake environment and the state folder and home Trash the program must derive from it.
struct PlacesCase
{
    const char *name;
    std::map<std::string, std::string> environment;
    std::string stateFolder;
    std::string homeTrash;
};

// Empty: it exists only to run one test over every case.
class EnginePlacesTest : public testing::TestWithParam<PlacesCase>
{
};

// Looks each name up in the case's map and answers nullptr where it is absent, so an unset
// variable differs from one set to the empty string; the returned pointer stays valid because the
// map lives in the case table.
TEST_P(EnginePlacesTest, FollowTheBaseFolders)
{
    const auto &environment = GetParam().environment;
    const auto places = EnginePlacesFromEnvironment([&](const char *name) -> const char * {
        const auto it = environment.find(name);
        return it == environment.end() ? nullptr : it->second.c_str();
    });
    EXPECT_EQ(places.stateFolder, GetParam().stateFolder);
    EXPECT_EQ(places.homeTrash, GetParam().homeTrash);
    // The uid comes from the process itself, never from the environment.
    EXPECT_EQ(places.uid, unsigned(::geteuid()));
}

// "/d/" with its trailing slash must still give "/d/Trash"; empty or relative base folders count
// as unset and fall back to the ones under HOME.
const PlacesCase placesCases[] = {
    {.name = "BothGiven",
     .environment = {{"HOME", "/h"}, {"XDG_STATE_HOME", "/s"}, {"XDG_DATA_HOME", "/d/"}},
     .stateFolder = "/s/quillory",
     .homeTrash = "/d/Trash"},
    {.name = "NeitherGiven",
     .environment = {{"HOME", "/h"}},
     .stateFolder = "/h/.local/state/quillory",
     .homeTrash = "/h/.local/share/Trash"},
    {.name = "EmptyOnesAreNone",
     .environment = {{"HOME", "/h"}, {"XDG_STATE_HOME", ""}, {"XDG_DATA_HOME", ""}},
     .stateFolder = "/h/.local/state/quillory",
     .homeTrash = "/h/.local/share/Trash"},
    {.name = "RelativeOnesAreNone",
     .environment = {{"HOME", "/h"}, {"XDG_STATE_HOME", "s"}, {"XDG_DATA_HOME", "relative/data"}},
     .stateFolder = "/h/.local/state/quillory",
     .homeTrash = "/h/.local/share/Trash"},
};

// The cases' names become the test names.
INSTANTIATE_TEST_SUITE_P(Environment, EnginePlacesTest, testing::ValuesIn(placesCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Without HOME the user's home comes from the password database, never the working folder.
TEST(EnginePlaces, WithoutHomeTheUsersOwnHomeIsTaken)
{
    // Every lookup, HOME included, answers nullptr; the real home is not known here, so only the
    // shape of the result is checked.
    const auto places = EnginePlacesFromEnvironment([](const char *) { return nullptr; });
    EXPECT_TRUE(places.stateFolder.starts_with('/')) << places.stateFolder;
    EXPECT_TRUE(places.stateFolder.ends_with("/.local/state/quillory")) << places.stateFolder;
    EXPECT_TRUE(places.homeTrash.starts_with('/')) << places.homeTrash;
}

} // namespace
