// One search as the console's CPU runs it, for bench/solve-console.sh: the
// table comes on the command line (row, then "/", then the stock in deal
// order, as accordion-solve prints them), so that this program needs nothing
// but the search itself and can be built for ARM without SDL's libraries.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "game_solve.h"

int main(int argc, char** argv)
{
    const char ranks[] = "A23456789TJQK", suits[] = "HDSC";
    std::vector<Card> row, stock;
    bool inStock = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "/")) {
            inStock = true;
            continue;
        }
        const char* rank = std::strchr(ranks, argv[i][0]);
        const char* suit = std::strchr(suits, argv[i][1]);
        if (!rank || !suit || std::strlen(argv[i]) != 2) {
            std::fprintf(stderr, "solve-console: '%s' is not a card\n", argv[i]);
            return 2;
        }
        (inStock ? stock : row)
            .push_back(Card{static_cast<Uint8>(suit - suits), static_cast<Uint8>(rank - ranks)});
    }
    Solver solver;
    solver.Start(row, stock, 100000000);
    const SolveResult result = solver.Run(100000000);
    std::printf("result %d positions %llu\n", static_cast<int>(result),
                static_cast<unsigned long long>(solver.Positions()));
    return 0;
}
