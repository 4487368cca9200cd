// The floors of src/: the rules include nothing of drawing, the menu,
// Option's page, the tick or the shell, and no files include one another in
// a circle. A file's floor is its name without .h or .cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using Graph = std::map<std::string, std::set<std::string>>;

// Who includes whom among the project's own headers.
Graph IncludeGraph()
{
    Graph graph;
    const std::string include = "#include \"";
    for (const auto& entry : std::filesystem::directory_iterator(SOURCE_DIR "/src")) {
        const std::string name = entry.path().stem().string();
        graph[name];
        std::ifstream in(entry.path());
        for (std::string line; std::getline(in, line);) {
            if (line.rfind(include, 0) != 0)
                continue;
            const size_t end = line.find(".h\"", include.size());
            const std::string included = line.substr(include.size(), end - include.size());
            if (end != std::string::npos && included != name)
                graph[name].insert(included);
        }
    }
    return graph;
}

// One circle through the graph's files, or none.
std::vector<std::string> Circle(const Graph& graph)
{
    std::map<std::string, int> state;  // 0 unseen, 1 on the path, 2 done
    std::vector<std::string> path;
    std::vector<std::string> found;
    std::function<bool(const std::string&)> visit = [&](const std::string& file) {
        state[file] = 1;
        path.push_back(file);
        const auto it = graph.find(file);
        if (it != graph.end()) {
            for (const std::string& next : it->second) {
                if (state[next] == 1) {
                    found.assign(std::find(path.begin(), path.end(), next), path.end());
                    found.push_back(next);
                    return true;
                }
                if (state[next] == 0 && visit(next))
                    return true;
            }
        }
        path.pop_back();
        state[file] = 2;
        return false;
    };
    for (const auto& [file, includes] : graph)
        if (state[file] == 0 && visit(file))
            break;
    return found;
}

TEST(Floors, NoFilesIncludeOneAnotherInACircle)
{
    const Graph graph = IncludeGraph();
    ASSERT_TRUE(graph.count("game_rules") && graph.count("shell")) << "src/ not found";
    std::string circle;
    for (const std::string& file : Circle(graph))
        circle += file + " ";
    EXPECT_EQ(circle, "");
}

TEST(Floors, TheRulesIncludeNothingOfTheFloorsAbove)
{
    const std::set<std::string> above = {
        "render", "render_primitives", "menu",  "option", "shell", "shared", "game",
        "sound",  "platform",          "assets"};
    const Graph graph = IncludeGraph();
    for (const std::string& included : graph.at("game_rules"))
        EXPECT_EQ(above.count(included), 0u) << "game_rules includes " << included;
}

// The search runs on a thread of its own: it works on its own copy of a
// table and calls up into nothing; of the rules it takes only the card.
TEST(Floors, TheSearchIncludesNothingButTheRules)
{
    const Graph graph = IncludeGraph();
    EXPECT_EQ(graph.at("game_solve"), std::set<std::string>{"game_rules"});
}

}  // namespace
