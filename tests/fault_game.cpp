// Linked into the game built for the fault sweep: the search for a perfect
// game stays off there, for its thousands of allocations would make the sweep
// of every allocation take an hour. FaultPoints.TheSearchsAllocations tries
// them, a sample spread over a session, in the game as shipped.
#include "game_hint.h"

namespace {

const bool searchOff = (searchOn = false, true);

}  // namespace
