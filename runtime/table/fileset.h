// Several new files put in place of old ones as one step: after a kill at any moment, either every
// old file or every new file is in place, never a mix. The previous-year import replaces the
// three data tables, their indexes, the settings file and LIBROS.DBF this way.
//
// The caller builds the new files completely under other names in the same file system (a work
// folder beside the targets) and syncs them. replace_files() then:
//   1. writes the marker file: the list of moves (names relative to the marker's folder) with a
//      checksum, under a temporary name, synced, renamed to the marker's name, folder synced;
//   2. renames each new file over its target, syncs the folders;
//   3. removes the marker.
// A kill before the marker is in place leaves the old files (the work folder is litter);
// after it, finish_replacement() (at the next start, before any table is opened) completes the
// renames whose new file is still there and removes the marker. A marker that does not check out
// was never put in place by step 1 and is removed without a move.
//
// Marker format: "TLVSWAP1", then per move two names, each a 2-byte little-endian length and the
// bytes, then 8 bytes of FNV-1a (64 bits) over everything before them. The number of moves is
// implied by the length of the file.
#pragma once
#include <string>
#include <vector>

namespace tlv::table {

struct Move {
    std::string from, to;   // paths relative to the marker's folder
};

// False, with the reason in `why`, when the marker could not be put in place (nothing moved) or a
// rename failed after it (finish_replacement() can complete the step later).
[[nodiscard]] bool replace_files(const std::string& marker, const std::vector<Move>& moves, std::string& why);

// True when no replacement was pending or the pending one was completed or dropped.
[[nodiscard]] bool finish_replacement(const std::string& marker, std::string& why);

}  // namespace tlv::table
