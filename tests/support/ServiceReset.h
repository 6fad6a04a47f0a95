#pragma once

namespace bw::test {

// Puts every process-wide service back as a fresh start has it. The harness does this before each
// test suite and each test; a test calls it only to check the reset itself.
void resetServices();

}  // namespace bw::test
