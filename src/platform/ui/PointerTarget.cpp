/*
 * Keeps the interface's virtual destructor defined in one translation unit.
 */
#include "platform/ui/PointerTarget.h"

namespace bw {

PointerTarget::~PointerTarget() = default;

}  // namespace bw
