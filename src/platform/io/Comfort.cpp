/*
 * One process-wide flag, off at start, backs getter and setter.
 */
#include "platform/io/Comfort.h"

namespace bw {

namespace {
bool reduced = false;
}

bool Comfort::reducedMotion() { return reduced; }

void Comfort::setReducedMotion(bool on) { reduced = on; }

}  // namespace bw
