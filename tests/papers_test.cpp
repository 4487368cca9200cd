// The papers say what the game does. Every controls table (README.md and
// docs/), the manual page, the AppStream text and Option's help name the
// buttons as the game's one table of controls names them (ControlName) and say
// what each does in that table's words (ControlAction): a button given a new
// action fails here until every paper says it. The snapshot tool's help names
// exactly the words its --play replay knows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "input.h"
#include "option.h"
#include "platform.h"
#include "support.h"

namespace {

constexpr Uint8 BUTTON_COUNT = 19;

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::vector<std::string> Lines(const std::string& path)
{
    std::vector<std::string> lines;
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    return lines;
}

bool IsWordCharacter(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0;
}

// The buttons a label names, as whole words in the given naming. Longer names
// go first, so that "Stick press" is not read as "Stick".
std::set<Uint8> Named(std::string label, ControlNaming naming)
{
    NameControlsFor(naming);
    std::vector<std::string> names;
    for (Uint8 b = 0; b < BUTTON_COUNT; ++b)
        names.push_back(ControlName(b));
    std::sort(names.begin(), names.end(), [](const std::string& x, const std::string& y) {
        return x.size() != y.size() ? x.size() > y.size() : x < y;
    });
    names.erase(std::unique(names.begin(), names.end()), names.end());
    std::set<Uint8> buttons;
    for (const std::string& name : names) {
        bool found = false;
        for (size_t at = label.find(name); at != std::string::npos; at = label.find(name, at + 1)) {
            const size_t end = at + name.size();
            if ((at > 0 && IsWordCharacter(label[at - 1]) && IsWordCharacter(name.front())) ||
                (end < label.size() && IsWordCharacter(label[end]) && IsWordCharacter(name.back())))
                continue;
            found = true;
            label.replace(at, name.size(), std::string(name.size(), ' '));
        }
        for (Uint8 b = 0; found && b < BUTTON_COUNT; ++b)
            if (ControlName(b) == name)
                buttons.insert(b);
    }
    NameControlsFor(ControlNaming::DESKTOP);
    return buttons;
}

std::string ConsoleName(Uint8 button)
{
    NameControlsFor(ControlNaming::CONSOLE);
    const std::string name = ControlName(button);
    NameControlsFor(ControlNaming::DESKTOP);
    return name + " (button " + std::to_string(button) + ")";
}

// One control as a paper describes it: what it says in play and in the menu
// (the same words where the paper does not tell the two apart).
struct Entry {
    std::string label;
    std::set<Uint8> buttons;
    std::string play, menu;
};

struct Paper {
    std::string name;
    std::vector<Entry> entries;
    // Every button is in it, the ones with no action too.
    bool complete;
    // It says what each button does in the menu as well as in play.
    bool menuToo;
};

bool SaysNothing(const std::string& text)
{
    const std::string t = Trim(text);
    return t.empty() || t == "—" || Lower(t).find("no action") != std::string::npos;
}

bool Says(const std::string& text, const std::string& action)
{
    return Lower(text).find(Lower(action)) != std::string::npos;
}

void ExpectAgrees(const Paper& paper)
{
    SCOPED_TRACE(paper.name);
    for (const Entry& entry : paper.entries) {
        EXPECT_FALSE(entry.buttons.empty()) << "\"" << entry.label << "\" names no button";
        bool plays = false, acts = false;
        for (Uint8 b : entry.buttons) {
            plays = plays || *ControlAction(b, ControlPlace::PLAY);
            acts = acts || *ControlAction(b, ControlPlace::MENU);
        }
        if (paper.menuToo && entry.play != entry.menu) {
            EXPECT_TRUE(plays || SaysNothing(entry.play))
                << "\"" << entry.label << "\" does nothing in play, not \"" << entry.play << "\"";
            EXPECT_TRUE(acts || SaysNothing(entry.menu))
                << "\"" << entry.label << "\" does nothing in the menu, not \"" << entry.menu
                << "\"";
        } else {
            EXPECT_TRUE(plays || acts || SaysNothing(entry.play))
                << "\"" << entry.label << "\" has no action, not \"" << entry.play << "\"";
        }
    }
    for (Uint8 b = 0; b < BUTTON_COUNT; ++b) {
        const std::string play = ControlAction(b, ControlPlace::PLAY);
        const std::string menu = ControlAction(b, ControlPlace::MENU);
        bool named = false, playSaid = false, menuSaid = false;
        for (const Entry& entry : paper.entries)
            if (entry.buttons.count(b)) {
                named = true;
                playSaid = playSaid || Says(entry.play, play);
                menuSaid = menuSaid || Says(entry.menu, menu);
            }
        EXPECT_TRUE(named || !paper.complete) << ConsoleName(b) << " is missing";
        EXPECT_TRUE(playSaid || play.empty())
            << ConsoleName(b) << " does \"" << play << "\" in play";
        EXPECT_TRUE(menuSaid || menu.empty() || !paper.menuToo)
            << ConsoleName(b) << " does \"" << menu << "\" in the menu";
    }
}

std::vector<std::string> Cells(const std::string& row)
{
    std::vector<std::string> cells;
    std::istringstream in(row.substr(row.find('|') + 1));
    for (std::string cell; std::getline(in, cell, '|');)
        cells.push_back(Trim(cell));
    return cells;
}

// The Markdown tables whose header has the columns Console, In play and In
// the menu: every one a paper of its own.
std::vector<Paper> MarkdownTables(const std::string& path, const std::string& name)
{
    std::vector<Paper> tables;
    const std::vector<std::string> lines = Lines(path);
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i].rfind("|", 0) != 0)
            continue;
        const std::vector<std::string> header = Cells(lines[i]);
        const auto column = [&header](const char* title) {
            return std::find(header.begin(), header.end(), title) - header.begin();
        };
        const size_t console = column("Console"), play = column("In play"),
                     menu = column("In the menu");
        if (console == header.size() || play == header.size() || menu == header.size())
            continue;
        Paper table{name + ":" + std::to_string(i + 1), {}, true, true};
        for (i += 2; i < lines.size() && lines[i].rfind("|", 0) == 0; ++i) {
            const std::vector<std::string> cells = Cells(lines[i]);
            if (cells.size() != header.size()) {
                ADD_FAILURE() << table.name << ": a row of " << cells.size() << " cells";
                continue;
            }
            table.entries.push_back({cells[console], Named(cells[console], ControlNaming::CONSOLE),
                                     cells[play], cells[menu]});
        }
        tables.push_back(table);
    }
    return tables;
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// A line of roff as it reads: no macro in front, no quotes, no escapes.
std::string Unroff(std::string text)
{
    if (text.size() > 1 && text[0] == '.' && std::isupper(static_cast<unsigned char>(text[1])))
        text.erase(0, std::min(text.find(' '), text.size() - 1) + 1);
    ReplaceAll(text, "\\-", "-");
    ReplaceAll(text, "\\(mu", "x");
    ReplaceAll(text, "\"", "");
    return text;
}

// The manual page's CONTROLS: a tagged paragraph a control, the desktop keys
// and, in parentheses, the console's buttons.
Paper ManualPage()
{
    Paper page{"packaging/accordion.6.in", {}, true, true};
    bool inControls = false;
    Entry* entry = nullptr;
    const std::vector<std::string> lines = Lines(SOURCE_DIR "/packaging/accordion.6.in");
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.rfind(".SH", 0) == 0) {
            inControls = line == ".SH CONTROLS";
            entry = nullptr;
        } else if (inControls && line == ".TP" && i + 1 < lines.size()) {
            const std::string label = Unroff(lines[++i]);
            const size_t open = label.find('('), close = label.rfind(')');
            const std::string buttons = open < close ? label.substr(open, close - open) : "";
            page.entries.push_back({label, Named(buttons, ControlNaming::CONSOLE), "", ""});
            entry = &page.entries.back();
        } else if (inControls && line == ".PP") {
            entry = nullptr;
        } else if (entry) {
            entry->play += Unroff(line) + " ";
            entry->menu = entry->play;
        }
    }
    return page;
}

// The AppStream text's list of the desktop's controls: "KEYS: what they do".
Paper AppStreamText()
{
    Paper text{"packaging/accordion.metainfo.xml.in", {}, false, false};
    for (const std::string& line : Lines(SOURCE_DIR "/packaging/accordion.metainfo.xml.in")) {
        const size_t open = line.find("<li>"), close = line.find("</li>");
        const size_t colon = line.find(": ", open);
        if (open == std::string::npos || close == std::string::npos || colon > close)
            continue;
        const std::string label = line.substr(open + 4, colon - open - 4);
        const std::string does = line.substr(colon + 2, close - colon - 2);
        text.entries.push_back({label, Named(label, ControlNaming::DESKTOP), does, does});
    }
    return text;
}

// Option's help as the build names the controls: "NAME: what it does", two
// spaces between two of them on a line, a line going on from the one above.
Paper OptionHelp(ControlNaming naming, const char* name)
{
    Paper help{name, {}, false, false};
    NameControlsFor(naming);
    const std::vector<std::string> lines = HowToPlayLines();
    NameControlsFor(ControlNaming::DESKTOP);
    for (const std::string& line : lines) {
        const bool goesOn = line.rfind("  ", 0) == 0;
        std::vector<std::string> pieces;
        std::string rest = Trim(line);
        for (size_t at; (at = rest.find("  ")) != std::string::npos; rest = rest.substr(at + 2))
            pieces.push_back(rest.substr(0, at));
        pieces.push_back(rest);
        for (const std::string& piece : pieces) {
            const size_t colon = piece.find(": ");
            const std::set<Uint8> buttons = colon == std::string::npos
                                                ? std::set<Uint8>{}
                                                : Named(piece.substr(0, colon), naming);
            if (!goesOn && !buttons.empty()) {
                help.entries.push_back(
                    {piece.substr(0, colon), buttons, piece.substr(colon + 2), ""});
            } else if (!help.entries.empty()) {
                help.entries.back().play += " " + piece;
            }
        }
    }
    for (Entry& entry : help.entries)
        entry.menu = entry.play;
    return help;
}

TEST(Papers, EveryControlsTableSaysWhatTheGamesTableSays)
{
    std::vector<Paper> tables = MarkdownTables(SOURCE_DIR "/README.md", "README.md");
    ASSERT_EQ(tables.size(), 1u) << "the README's one controls table";
    for (const auto& file : std::filesystem::directory_iterator(SOURCE_DIR "/docs"))
        if (file.path().extension() == ".md")
            for (const Paper& table :
                 MarkdownTables(file.path().string(), "docs/" + file.path().filename().string()))
                tables.push_back(table);
    for (const Paper& table : tables)
        ExpectAgrees(table);
}

TEST(Papers, TheManualAppStreamAndOptionsHelpSayWhatTheGamesTableSays)
{
    const Paper papers[] = {ManualPage(), AppStreamText(),
                            OptionHelp(ControlNaming::DESKTOP, "Option's help, desktop"),
                            OptionHelp(ControlNaming::CONSOLE, "Option's help, console")};
    for (const Paper& paper : papers) {
        ASSERT_GE(paper.entries.size(), 6u) << paper.name;
        ExpectAgrees(paper);
    }
}

TEST(Papers, TheTestsNeutralButtonHasNoAction)
{
    EXPECT_STREQ(ControlAction(NEUTRAL_BUTTON, ControlPlace::PLAY), "");
    EXPECT_STREQ(ControlAction(NEUTRAL_BUTTON, ControlPlace::MENU), "");
}

std::string Output(const std::string& command)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return out;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
    pclose(pipe);
    return out;
}

// The help's --play paragraph: from its option's line to the next option's.
std::vector<std::string> PlayParagraph(const std::string& help)
{
    std::vector<std::string> paragraph;
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("  --", 0) == 0 && !paragraph.empty())
            break;
        if (line.rfind("  --play ", 0) == 0 || !paragraph.empty())
            paragraph.push_back(line);
    }
    return paragraph;
}

TEST(SnapshotHelp, NamesEveryButtonWordOfTheReplayAndNoOther)
{
    const std::string help = Output(ProgramCommand(SNAPSHOT_PROGRAM) + " --help");
    const std::vector<std::string> paragraph = PlayParagraph(help);
    ASSERT_FALSE(paragraph.empty()) << help;
    // "buttons:" and the words after it, on its line and the deeper lines below.
    std::set<std::string> listed;
    size_t indent = std::string::npos;
    for (const std::string& line : paragraph) {
        const size_t at = line.find("buttons:");
        const size_t depth = line.find_first_not_of(' ');
        if (at != std::string::npos) {
            indent = depth;
        } else if (indent == std::string::npos || depth <= indent) {
            indent = std::string::npos;
            continue;
        }
        std::istringstream words(at == std::string::npos ? line : line.substr(at + 8));
        for (std::string word; words >> word;)
            listed.insert(word);
    }
    const std::vector<std::string> known = ButtonNames();
    EXPECT_EQ(listed, std::set<std::string>(known.begin(), known.end()));

    // Every example (a word with *N, +N, hold: or release:) names a button
    // the replay knows, and the examples play.
    std::string script;
    for (const std::string& line : paragraph) {
        std::istringstream words(line);
        for (std::string word; words >> word;) {
            const size_t mark = word.find_first_of("*+:");
            if (mark == std::string::npos || mark == 0 || mark + 1 >= word.size())
                continue;
            const bool hold = word[mark] == ':';
            const std::string name = hold ? word.substr(mark + 1) : word.substr(0, mark);
            const std::string rest = hold ? word.substr(0, mark) : word.substr(mark + 1);
            if (hold ? rest != "hold" && rest != "release"
                     : rest.find_first_not_of("0123456789") != std::string::npos)
                continue;
            Uint8 button = 0;
            EXPECT_TRUE((!hold && name == "tick") || ButtonNamed(name, button)) << word;
            script += word + " ";
        }
    }
    ASSERT_FALSE(script.empty());
    const std::string dir = TempDir();
    ASSERT_FALSE(dir.empty());
    const std::string command = ProgramCommand(SNAPSHOT_PROGRAM) + " " + dir +
                                "/played.png --seed 7 --play '" + script + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace
