// The motion-capture formats' rows of the importer and exporter front ends.
#pragma once

// Fills every motion row with its reader and writer makers (run once at
// load); false when a row was refused.
[[nodiscard]] bool RegisterMotionFormats();
// Takes the rows out again (tests).
void UnregisterMotionFormats();
