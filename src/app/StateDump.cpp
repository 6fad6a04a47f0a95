/*
 * Keeps named section writers in one map for the whole process and hands them to EngineDump in
 * name order, whatever order they were added in.
 */
#include "app/StateDump.h"

#include <map>

#include "platform/dump/EngineDump.h"

namespace bw {

namespace {

// Built on first use, so a section can be added even during static initialisation.
std::map<std::string, StateDump::Section>& sections() {
  static std::map<std::string, StateDump::Section> s;
  return s;
}

EngineDump::Sections registered() { return {sections().begin(), sections().end()}; }

}  // namespace

void StateDump::addSection(std::string name, Section write) { sections()[std::move(name)] = std::move(write); }

void StateDump::removeSection(const std::string& name) { sections().erase(name); }

std::string StateDump::text(Engine& engine, const std::vector<std::pair<std::string, Section>>& extra) {
  EngineDump::Sections all = registered();
  all.insert(all.end(), extra.begin(), extra.end());
  return EngineDump::text(engine, all);
}

std::uint64_t StateDump::checksum(Engine& engine) { return EngineDump::checksum(engine, registered()); }

}  // namespace bw
