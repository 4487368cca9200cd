/*
 * Reads a script word by word and turns each word into button events and ticks of the game. Replay
 * tells the forms apart by their first character or by the mark inside them, looks buttons up with
 * ButtonNamed and sends them through ReplayInput, which fixes the order of press, release and
 * ticks. Card words only compare the game's row and cursor with the script. Game state is global,
 * so each word acts on what the words before it left.
 */
#include "replay.h"

#include <cstdlib>
#include <cstring>
#include <sstream>

#include "game.h"
#include "input.h"
#include "shell.h"

namespace {

const std::pair<const char*, Uint8> BUTTON_WORDS[] = {
    {"Y", BUTTON_Y},
    {"B", BUTTON_B},
    {"X", BUTTON_X},
    {"A", BUTTON_A},
    {"L", BUTTON_L},
    {"R", BUTTON_R},
    {"Start", BUTTON_START},
    {"Select", BUTTON_SELECT},
    {"Up", BUTTON_UP},
    {"Down", BUTTON_DOWN},
    {"Left", BUTTON_LEFT},
    {"Right", BUTTON_RIGHT},
    {"UpLeft", BUTTON_UPLEFT},
    {"UpRight", BUTTON_UPRIGHT},
    {"DownLeft", BUTTON_DOWNLEFT},
    {"DownRight", BUTTON_DOWNRIGHT},
    {"VolUp", BUTTON_VOLUP},
    {"VolDown", BUTTON_VOLDOWN},
    {"Click", BUTTON_CLICK},
};

}  // namespace

bool ButtonNamed(const std::string& name, Uint8& button)
{
    for (const auto& [known, number] : BUTTON_WORDS)
        if (name == known) {
            button = number;
            return true;
        }
    return false;
}

std::vector<std::string> ButtonNames()
{
    std::vector<std::string> names;
    for (const auto& word : BUTTON_WORDS)
        names.push_back(word.first);
    return names;
}

// The name must be a valid rank and suit, since strchr gives null for any other letter; Replay
// tests both first. \"5S\" becomes suit 2, rank 4.
Card CardOf(const char* name)
{
    const char* ranks = "A23456789TJQK";
    const char* suits = "HDSC";
    return Card{static_cast<Uint8>(strchr(suits, name[1]) - suits),
                static_cast<Uint8>(strchr(ranks, name[0]) - ranks)};
}

std::string NameOf(const Card& card)
{
    if (card.suit >= 4 || card.rank >= 13)
        return "no card";
    return {"A23456789TJQK"[card.rank], "HDSC"[card.suit]};
}

namespace {

// One input of a replay and the ticks after it: a press, a release at once
// (a tap), and a release after the ticks (a hold).
void ReplayInput(Uint8 button, bool press, bool releaseAtOnce, int ticks, bool releaseAfter)
{
    // Read before the events, so that a menu closed by either the press or the release is noticed,
    // and the timer stopped before the ticks below.
    const Uint8 wasMenu = isMenu;
    if (press)
        HandleEvent(ButtonEvent(button, true));
    if (releaseAtOnce)
        HandleEvent(ButtonEvent(button, false));
    if (wasMenu && !isMenu)
        StopTicks();
    for (int tick = 0; tick < ticks; ++tick)
        RunOneTick();
    if (releaseAfter)
        HandleEvent(ButtonEvent(button, false));
}

}  // namespace

bool Replay(const std::string& script, std::string& error)
{
    std::istringstream words(script);
    for (std::string word; words >> word;) {
        if (word[0] == '@') {
            if (word.size() != 3 || !strchr("A23456789TJQK", word[1]) || !strchr("HDSC", word[2])) {
                error = "no such card: " + word;
                return false;
            }
            const Card card = CardOf(word.c_str() + 1);
            // Tested before pan is read, as the cursor may stand off the row.
            const bool onRow = mx >= 0 && mx < numOfBadak;
            if (!onRow || pan[mx].suit != card.suit || pan[mx].rank != card.rank) {
                error = "at " + word + " in \"" + script + "\" the cursor is on " +
                        (onRow ? NameOf(pan[mx]) : "no card");
                return false;
            }
            continue;
        }
        // \"B*3\" splits into B, * and 3; \"hold:X\" into hold, : and X; a plain \"Left\" gets a
        // blank mark and an empty rest.
        const size_t mark = word.find_first_of("*+:");
        const std::string name = word.substr(0, mark);
        const char how = mark == std::string::npos ? ' ' : word[mark];
        const std::string rest = mark == std::string::npos ? "" : word.substr(mark + 1);
        Uint8 button = 0;
        if (how == ':') {
            if (!ButtonNamed(rest, button) || (name != "hold" && name != "release")) {
                error = "no such word: " + word;
                return false;
            }
            ReplayInput(button, name == "hold", name == "release", 0, false);
            continue;
        }
        // No number means once. atoi gives 0 for text that is no number, which the test for
        // buttons below refuses.
        const int times = rest.empty() ? 1 : std::atoi(rest.c_str());
        if (name == "tick") {
            for (int i = 0; i < times; ++i)
                RunOneTick();
            continue;
        }
        if (!ButtonNamed(name, button) || times < 1) {
            error = "no such word: " + word;
            return false;
        }
        // With + the button stays down through its ticks; otherwise it is already up again when
        // its one tick runs.
        if (how == '+')
            ReplayInput(button, true, false, times, true);
        else
            for (int i = 0; i < times; ++i)
                ReplayInput(button, true, true, 1, false);
    }
    return true;
}
