#pragma once
// The delovan command line that disassembles a file of raw bytes at the
// address its first byte is loaded at, written so that it can be pasted into
// a shell as it stands.

#include <cstdint>
#include <optional>
#include <string>

namespace cbmfile {

// The name of delovan's listing for the image name: the image name with the
// extension ASM (DIS when the image's own extension is ASM).
[[nodiscard]] std::string listingNameFor(const std::string& imageName);

// Why delovan would not read name as it stands, or nothing when it would:
// delovan gives a name without an extension its default one.
[[nodiscard]] std::optional<std::string> nameProblem(const std::string& name);

// A word for the shell: as it stands when it holds only characters the
// shell takes literally, otherwise in single quotes. A name that delovan
// would take for an option gets "./" in front.
[[nodiscard]] std::string shellWord(const std::string& name);

// "delovan IMAGE LISTING STARTLOC", STARTLOC in decimal.
[[nodiscard]] std::string delovanCommand(const std::string& imageName, uint16_t startAddress);

}  // namespace cbmfile
