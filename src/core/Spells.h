#pragma once

namespace bw {

// The power-up kinds. The values are stable: meters, rings and pickups are keyed by them.
enum class Spells { None = 0, SpeedShoot = 1, ScatterShoot = 2, BigShoot = 3 };

}  // namespace bw
