// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
// The program finds its state folder and the home trash where the desktop's base folders
// say, as the environment it was started with gives them.
#include "core/BaseFolders.h"

#include "support/CaseName.h"

#include <gtest/gtest.h>
#include <map>
#include <string>

namespace {

// One environment given to BaseFoldersFromEnvironment, with the state folder and home trash it
// must yield; name becomes the test's name.
struct PlacesCase
{
    const char *name;
    // Maps a variable name to its value. A name missing from the map reads as unset because the
    // lookup returns nullptr, while a name mapped to "" is set but empty; EmptyOnesAreNone expects
    // both to be handled the same way.
    std::map<std::string, std::string> environment;
    std::string stateFolder;
    std::string homeTrash;
};

class BaseFoldersTest : public testing::TestWithParam<PlacesCase>
{
};

TEST_P(BaseFoldersTest, FollowTheBaseFolders)
{
    const auto &environment = GetParam().environment;
    // BaseFoldersFromEnvironment takes a getenv-like lookup instead of reading the process
    // environment, so each case decides every variable it sees. The returned c_str pointers point
    // into the parameter's map, which outlives this call.
    const auto places = BaseFoldersFromEnvironment([&](const char *name) -> const char * {
        const auto it = environment.find(name);
        return it == environment.end() ? nullptr : it->second.c_str();
    });
    EXPECT_EQ(places.stateFolder, GetParam().stateFolder);
    EXPECT_EQ(places.homeTrash, GetParam().homeTrash);
}

// An absolute XDG value is used as given, and the trailing slash of "/d/" is not doubled, so "/d/"
// gives "/d/Trash". A missing, empty or relative value falls back to HOME, so HOME "/h" gives
// "/h/.local/state/quillory" and "/h/.local/share/Trash".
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

// Each test is named after its case's name, and gtest accepts only letters, digits and underscores
// there, so these names are CamelCase.
INSTANTIATE_TEST_SUITE_P(Environment, BaseFoldersTest, testing::ValuesIn(placesCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Without HOME the user's home comes from the password database, never the working folder.
TEST(EnginePlaces, WithoutHomeTheUsersOwnHomeIsTaken)
{
    // The lookup answers nullptr for every name, so HOME is unset as well. The home then depends
    // on the user running the test, so only the shape of the paths is checked.
    const auto places = BaseFoldersFromEnvironment([](const char *) { return nullptr; });
    // A leading slash shows the fallback home is absolute and not taken from a relative place.
    EXPECT_TRUE(places.stateFolder.starts_with('/')) << places.stateFolder;
    EXPECT_TRUE(places.stateFolder.ends_with("/.local/state/quillory")) << places.stateFolder;
    EXPECT_TRUE(places.homeTrash.starts_with('/')) << places.homeTrash;
}

// Drives HomeTrashPath directly with raw pointers, where nullptr means unset, as distinct from "".
struct HomeTrashPathCase
{
    const char *name;
    const char *xdgDataHome;
    const char *home;
    std::string expected;
};

// A trailing slash on the data home is dropped before "/Trash" is added. A home of "/" gives
// "/.local/share/Trash" with no doubled slash. When neither the data home nor the home is usable
// (unset or relative), the result is the empty string.
const HomeTrashPathCase HomeTrashPathCases[] = {
    {.name = "data home set",
     .xdgDataHome = "/d/share",
     .home = "/h",
     .expected = "/d/share/Trash"},
    {.name = "data home with a trailing slash",
     .xdgDataHome = "/d/share/",
     .home = "/h",
     .expected = "/d/share/Trash"},
    {.name = "data home unset",
     .xdgDataHome = nullptr,
     .home = "/h",
     .expected = "/h/.local/share/Trash"},
    {.name = "data home empty",
     .xdgDataHome = "",
     .home = "/h",
     .expected = "/h/.local/share/Trash"},
    {.name = "data home relative, so invalid",
     .xdgDataHome = "share",
     .home = "/h",
     .expected = "/h/.local/share/Trash"},
    {.name = "home is the root",
     .xdgDataHome = nullptr,
     .home = "/",
     .expected = "/.local/share/Trash"},
    {.name = "neither", .xdgDataHome = nullptr, .home = nullptr, .expected = ""},
    {.name = "home relative", .xdgDataHome = nullptr, .home = "h", .expected = ""},
};

// Deriving from Test and WithParamInterface separately gives the same thing as TestWithParam.
class HomeTrashPathTest : public ::testing::Test,
                          public ::testing::WithParamInterface<HomeTrashPathCase>
{
};

TEST_P(HomeTrashPathTest, Case)
{
    const HomeTrashPathCase &c = GetParam();
    EXPECT_EQ(HomeTrashPath(c.xdgDataHome, c.home), c.expected);
}

INSTANTIATE_TEST_SUITE_P(BaseFolders, HomeTrashPathTest, ::testing::ValuesIn(HomeTrashPathCases),
                         CaseName<HomeTrashPathCase>);

} // namespace
