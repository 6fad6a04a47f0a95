#pragma once

#include <functional>
#include <string>

namespace bw::web {

// Hands the frame loop to the browser: turn runs once for each frame the page is drawn, until it
// returns false. Never returns to its caller; the program's objects stay alive for the frames.
void runFrames(std::function<bool()> turn);

// The page lets the game fill a view taller than the game's own shape (Module.bwTallViews).
bool tallViewsAllowed();

// Whether the page has fetched the content package of this scene yet: the content comes in
// packages, and a scene waits for its own.
bool sceneAtHand(const std::string& name);

// What runs once the frames have ended (a replay played to its end, the game quit): the program's
// own ending, which the loop's caller never gets to in a page. Its result is the page's
// Module.bwExitCode, where a test reads how the run went.
void whenFramesEnd(std::function<int()> ending);

// What hears the page being hidden (true) and shown again (false), as the browser tells it, before
// the next frame: a tab the player leaves gets no frames until they come back.
void whenShownOrHidden(std::function<void(bool hidden)> changed);

// What the page's Module.bwState() answers: the game's state as JSON text, for a test or a developer
// looking at a running page from the browser's console. Empty text while there is no game.
void offerState(std::function<std::string()> state);

// Whether a level runs now, asked once a frame: while it does the page keeps the screen awake.
void offerLevelRunning(std::function<bool()> running);

// The player's browser asks for less motion (the page's prefers-reduced-motion media query, kept
// current as it changes): screen punches, pop-ins, flashes and bursts are for toning down.
bool prefersReducedMotion();

// Copies the data folder to the browser's storage, so that a save outlives the page. Does nothing
// when the page had no storage.
void keepDataFolder();

// True when the page found no storage for the data folder (a private window, storage turned off):
// saved settings then last only as long as the page.
bool storageMissing();

}  // namespace bw::web
