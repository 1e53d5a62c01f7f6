#include "assembler/output/output_buffer.h"

#include <algorithm>
#include <new>

#include "assembler/core/diagnostics.h"
#include "assembler/core/messages.h"

namespace karvelo {

namespace {

// Positions stop growing here, far outside the image, so that counting
// dropped bytes can never wrap back into it.
constexpr int32_t FILL_LIMIT = 0x7FFF0000;

// Makes the image if there is none yet; true when it was made now (and so
// holds zeros).
bool ensureBuffer(Assembler& a) {
  ImageBytes& buffer = a.state.outputBuffer;
  if (buffer.size() == size_t(IMAGE_SIZE)) return false;
  if (buffer.empty()) chargeMemory(a, IMAGE_SIZE, "Output buffer");
  try {
    // Fresh memory, so that the new bytes are zeros.
    buffer = ImageBytes();
    buffer.resize(size_t(IMAGE_SIZE));
  } catch (const std::bad_alloc&) {
    outOfMemory(a, "Output buffer");
  }
  return true;
}

// The first byte of a run that falls outside the image is reported, once.
void reportOutsideImage(Assembler& a) {
  if (a.outsideImageReported) return;
  a.outsideImageReported = true;
  reportFailure(a, OUTPUT_OUTSIDE_IMAGE);
}

// highWater takes fillIndex only while it is a position inside the image.
// Reaching the image's end exactly is recorded where the last byte is stored
// (an origin below $0200 also gives position 65024, but must not make the
// object file grow).
void keepHighWater(AssemblerState& s) {
  if (s.fillIndex >= 0 && s.fillIndex < IMAGE_SIZE && s.fillIndex > s.highWater) s.highWater = s.fillIndex;
}

void cannotWrite(Assembler& a, const std::string& name) { reportFailure(a, CANNOT_WRITE_OBJECT, name); }

// Creates name and writes size bytes from data; false when any step fails.
bool writeFile(Assembler& a, const std::string& name, const uint8_t* data, size_t size) {
  std::unique_ptr<platform::OutputFile> file = a.io.platform.files.create(name);
  if (!file) return false;
  bool written = size == 0 || file->write(data, size);
  bool closed = file->close();
  return written && closed;
}

}  // namespace

void createOutputBuffer(Assembler& a) {
  if (!ensureBuffer(a)) std::fill(a.state.outputBuffer.begin(), a.state.outputBuffer.end(), uint8_t(0));
  a.state.fillIndex = 0;
  a.state.highWater = 0;
}

void emitByteSlow(Assembler& a, int32_t value) {
  AssemblerState& s = a.state;
  s.locationCounter = int32_t(uint32_t(s.locationCounter) + 1u);
  ensureBuffer(a);
  if (s.fillIndex >= 0 && s.fillIndex < IMAGE_SIZE) {
    s.outputBuffer[size_t(s.fillIndex)] = uint8_t(value);
    s.fillIndex += 1;
    if (s.fillIndex == IMAGE_SIZE) s.highWater = IMAGE_SIZE;
  } else {
    reportOutsideImage(a);
    if (s.fillIndex < FILL_LIMIT) s.fillIndex += 1;
  }
}

void emitFill(Assembler& a, int32_t value, int32_t count) {
  if (count <= 0) return;
  AssemblerState& s = a.state;
  ensureBuffer(a);
  s.locationCounter = int32_t(uint32_t(s.locationCounter) + uint32_t(count));
  const int64_t begin = s.fillIndex;
  const int64_t end = begin + count;
  if (begin < IMAGE_SIZE) {
    int64_t stop = std::min<int64_t>(end, IMAGE_SIZE);
    std::fill(s.outputBuffer.begin() + begin, s.outputBuffer.begin() + stop, uint8_t(value));
    if (stop == IMAGE_SIZE) s.highWater = IMAGE_SIZE;
  }
  if (end > IMAGE_SIZE) reportOutsideImage(a);
  s.fillIndex = int32_t(std::min<int64_t>(end, FILL_LIMIT));
}

int32_t getFillIndex(const Assembler& a) { return a.state.fillIndex; }

void patchByte(Assembler& a, int32_t index, int32_t value) {
  if (index < 0 || index >= IMAGE_SIZE) {
    reportOutsideImage(a);
    return;
  }
  ensureBuffer(a);
  a.state.outputBuffer[size_t(index)] = uint8_t(value);
}

void setOrigin(Assembler& a, int32_t address) {
  AssemblerState& s = a.state;
  keepHighWater(s);
  s.fillIndex = int32_t(uint16_t(uint32_t(address) - uint32_t(IMAGE_BASE)));
}

void writeObjectFile(Assembler& a, const std::string& name) {
  AssemblerState& s = a.state;
  ensureBuffer(a);
  keepHighWater(s);
  say(a, "Output:%ld bytes   Exec:%ld   Memory:%ld", long(s.highWater), long(s.execAddress),
      long(a.io.platform.system.freeMemory()));
  if (s.freeTotal < 99999998) {
    say(a, "   Free:%ld\n", long(s.freeTotal));
  } else {
    say(a, "\n");
  }
  if (!writeFile(a, name, s.outputBuffer.data(), size_t(s.highWater))) cannotWrite(a, name);
}

void writeStretch(Assembler& a, const std::string& name, int32_t start, int32_t end) {
  AssemblerState& s = a.state;
  ensureBuffer(a);
  const int32_t count = uint16_t(uint32_t(end) - uint32_t(start));
  const int32_t first = uint16_t(uint32_t(start) - uint32_t(IMAGE_BASE));
  // Only the part of the stretch that lies inside the image is written.
  const int32_t inside = std::clamp(IMAGE_SIZE - first, 0, count);
  if (inside < count) reportOutsideImage(a);
  const uint8_t* data = inside > 0 ? s.outputBuffer.data() + first : nullptr;
  if (!writeFile(a, name, data, size_t(inside))) cannotWrite(a, name);
}

void readBinary(Assembler& a, const std::string& name, int32_t count) {
  AssemblerState& s = a.state;
  ensureBuffer(a);
  std::unique_ptr<platform::InputFile> file = a.io.platform.files.openRead(name);
  if (!file) {
    reportError(a, FILE_NOT_FOUND, "%s", name.c_str());
  }
  if (count <= 0) return;  // nothing to read, and the position never moves back

  const int64_t begin = s.fillIndex;
  const int64_t end = begin + count;
  if (begin < IMAGE_SIZE && file) {
    uint8_t* target = s.outputBuffer.data() + begin;
    size_t wanted = size_t(std::min<int64_t>(end, IMAGE_SIZE) - begin);
    while (wanted > 0) {
      size_t got = file->read(target, wanted);
      if (got == 0) break;  // a short file leaves the rest as it was
      target += got;
      wanted -= got;
    }
  }
  if (end > IMAGE_SIZE) reportOutsideImage(a);
  if (begin < IMAGE_SIZE && end >= IMAGE_SIZE) s.highWater = IMAGE_SIZE;
  s.fillIndex = int32_t(std::min<int64_t>(end, FILL_LIMIT));
}

}  // namespace karvelo
