#pragma once

#include <functional>

namespace bw::web {

// Hands the frame loop to the browser: turn runs once for each frame the page is drawn, until it
// returns false. Never returns to its caller; the program's objects stay alive for the frames.
void runFrames(std::function<bool()> turn);

// Copies the data folder to the browser's storage, so that a save outlives the page. Does nothing
// when the page had no storage.
void keepDataFolder();

// True when the page found no storage for the data folder (a private window, storage turned off):
// saved settings then last only as long as the page.
bool storageMissing();

}  // namespace bw::web
