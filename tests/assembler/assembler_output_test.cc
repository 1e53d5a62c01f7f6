// The output image and the object file: plain and core-dump placement, the
// high-water mark, the statistics line, DUMP stretches, INCBIN reads, and
// output that would fall outside the image.

#include <gtest/gtest.h>

#include <string>

#include "assembler/core/assembler_state.h"
#include "assembler/output/output_buffer.h"
#include "tests/support/assemble.h"
#include "tests/support/fake_platform.h"

namespace {

using testing_support::assemble;
using testing_support::hexBytes;

constexpr const char* OUTSIDE = "*** Output outside the memory image $0200-$FFFF ***\n";

class OutputBuffer : public ::testing::Test {
 protected:
  // No run starts here, so the buffer is created by hand, and sourceName is set because error
  // blocks quote it.
  OutputBuffer() : a(out, fake.platform()) {
    a.state.sourceName = "prog.ASM";
    karvelo::createOutputBuffer(a);
  }

  void emit(int count, int value = 0xEA) {
    for (int i = 0; i < count; ++i) karvelo::emitByte(a, value);
  }
  // Writes the object file and returns its bytes; out keeps the printed line.
  std::string objectFile() {
    karvelo::writeObjectFile(a, "prog.OBJ");
    auto it = fake.files.files.find("prog.OBJ");
    // The marker tells a file that was never written from one written empty.
    return it == fake.files.files.end() ? std::string("<none>") : it->second;
  }
  uint8_t at(int32_t index) const { return a.state.outputBuffer[size_t(index)]; }

  testing_support::FakePlatform fake;
  testing_support::StringOutput out;
  karvelo::Assembler a;
};

TEST_F(OutputBuffer, StartsEmptyAndClear) {
  EXPECT_EQ(a.state.outputBuffer.size(), size_t(karvelo::IMAGE_SIZE));
  EXPECT_EQ(karvelo::getFillIndex(a), 0);
  EXPECT_EQ(objectFile(), "");
  EXPECT_EQ(out.str(), "Output:0 bytes   Exec:512   Memory:123456\n");
}

TEST_F(OutputBuffer, EmitStoresTheLowByteAndAdvancesBothCounters) {
  karvelo::emitByte(a, 0x1A9);
  karvelo::emitByte(a, -1);
  EXPECT_EQ(at(0), 0xA9);
  EXPECT_EQ(at(1), 0xFF);
  EXPECT_EQ(karvelo::getFillIndex(a), 2);
  EXPECT_EQ(a.state.locationCounter, 514);

  a.state.locationCounter = INT32_MAX;  // the location counter wraps on 32 bits
  karvelo::emitByte(a, 0);
  EXPECT_EQ(a.state.locationCounter, INT32_MIN);
}

TEST_F(OutputBuffer, PatchStoresWithoutMovingAnything) {
  emit(3, 0);
  karvelo::patchByte(a, 1, 0x1234);
  EXPECT_EQ(hexBytes(objectFile()), "00 34 00");
  EXPECT_EQ(a.state.locationCounter, 515);
}

TEST_F(OutputBuffer, StatisticsLineShowsFreeOnlyAfterFree) {
  emit(2);
  a.state.execAddress = 0xC000;
  EXPECT_EQ(objectFile(), "\xEA\xEA");
  // A free total of zero leaves the Free field out. The object file is written twice here, so out
  // holds two statistics lines.
  a.state.freeTotal = 15;
  objectFile();
  EXPECT_EQ(out.str(),
            "Output:2 bytes   Exec:49152   Memory:123456\n"
            "Output:2 bytes   Exec:49152   Memory:123456   Free:15\n");
}

TEST_F(OutputBuffer, UnwritableObjectFileIsReportedAndCounted) {
  fake.files.unwritable.insert("prog.OBJ");
  emit(1);
  EXPECT_EQ(objectFile(), "<none>");
  // The statistics line comes out before the write fails, so it appears even though no file
  // results.
  EXPECT_EQ(out.str(), "Output:1 bytes   Exec:512   Memory:123456\n*** Cannot write to file prog.OBJ ***\n");
  EXPECT_EQ(a.state.errorCount, 1);
}

TEST_F(OutputBuffer, OriginPlacesBytesAtTheirLoadAddress) {
  emit(3, 1);
  karvelo::setOrigin(a, 0x1000);
  // A position is the address minus $0200, so $1000 becomes 0x0E00. The file then runs through
  // $1001, and the gap from position 3 up to 0x0E00 stays zero.
  EXPECT_EQ(karvelo::getFillIndex(a), 0x0E00);
  emit(2, 2);
  std::string file = objectFile();
  ASSERT_EQ(file.size(), 0x1002u - 0x0200u);
  EXPECT_EQ(hexBytes(file.substr(0, 4)), "01 01 01 00");
  EXPECT_EQ(file.find_first_not_of('\0', 3), 0x0E00u);
  EXPECT_EQ(hexBytes(file.substr(0x0E00)), "02 02");
}

TEST_F(OutputBuffer, HighWaterKeepsTheGreatestPosition) {
  karvelo::setOrigin(a, 0x1000);
  emit(0x100);
  karvelo::setOrigin(a, 0x0800);
  emit(0x100);
  // The first block ends at $1100, which is 0x0F00 bytes from $0200; the later one ends at $0900
  // and must not shorten the file.
  EXPECT_EQ(objectFile().size(), 0x0F00u);
  // An origin alone, with nothing stored after it, also counts.
  karvelo::setOrigin(a, 0x3000);
  // Moves back down, so the size of 0x2E00 can come from the origin at $3000 alone.
  karvelo::setOrigin(a, 0x0400);
  EXPECT_EQ(objectFile().size(), 0x2E00u);
}

TEST_F(OutputBuffer, OriginTakesTheLow16BitsOfTheAddress) {
  // 0x12345 is cut to $2345, which lies 0x2145 past $0200; 0x10200 is cut to $0200, the start of
  // the image.
  karvelo::setOrigin(a, 0x12345);
  EXPECT_EQ(karvelo::getFillIndex(a), 0x2145);
  karvelo::setOrigin(a, 0x10200);
  EXPECT_EQ(karvelo::getFillIndex(a), 0);
}

TEST_F(OutputBuffer, TheWholeImageFitsExactly) {
  karvelo::setOrigin(a, 0xFFFF);
  emit(1, 0x77);
  // $FFFF - $0200 = 65023, the last index of an image of 65024 bytes.
  EXPECT_EQ(at(karvelo::IMAGE_SIZE - 1), 0x77);
  std::string file = objectFile();
  EXPECT_EQ(file.size(), size_t(karvelo::IMAGE_SIZE));
  EXPECT_EQ(out.str(), "Output:65024 bytes   Exec:512   Memory:123456\n");
  EXPECT_EQ(a.state.errorCount, 0);
}

// Output beyond the image is dropped, never wrapped over earlier bytes, and
// the run reports it once as one error.

TEST_F(OutputBuffer, PlainOutputPastTheImageIsDroppedAndReportedOnce) {
  // Fills the image to its last byte without a message. Each cell holds the low byte of its own
  // index, so a 0x55 that wrapped to the start would show.
  for (int i = 0; i < karvelo::IMAGE_SIZE; ++i) karvelo::emitByte(a, i);
  EXPECT_EQ(out.str(), "");
  emit(3, 0x55);
  EXPECT_EQ(out.str(), OUTSIDE);
  EXPECT_EQ(a.state.errorCount, 1);
  // The three dropped bytes still advance the location counter.
  EXPECT_EQ(a.state.locationCounter, 512 + karvelo::IMAGE_SIZE + 3);
  EXPECT_EQ(at(0), 0x00);  // nothing wrapped to the start
  EXPECT_EQ(at(1), 0x01);
  std::string file = objectFile();
  EXPECT_EQ(file.size(), size_t(karvelo::IMAGE_SIZE));
  EXPECT_EQ(uint8_t(file.back()), uint8_t(karvelo::IMAGE_SIZE - 1));
}

TEST_F(OutputBuffer, CoreDumpPastFFFFIsDroppedAndReportedOnce) {
  karvelo::setOrigin(a, 0xFFFE);
  emit(4, 0x11);
  karvelo::setOrigin(a, 0x0200);
  emit(1, 0x22);
  EXPECT_EQ(out.str(), OUTSIDE);
  EXPECT_EQ(a.state.errorCount, 1);
  EXPECT_EQ(at(0), 0x22);
  // Two of the four bytes fit. Had the other two wrapped to the start, they would have landed at 0
  // and 1; the 0x22 stored later covers 0, so 1 is the telling one.
  EXPECT_EQ(at(1), 0x00);
  EXPECT_EQ(at(karvelo::IMAGE_SIZE - 2), 0x11);
  EXPECT_EQ(objectFile().size(), size_t(karvelo::IMAGE_SIZE));
}

TEST_F(OutputBuffer, LoadAddressBelow0200IsOutsideAndNeverGrowsTheFile) {
  emit(2, 0x33);
  karvelo::setOrigin(a, 0x0100);
  // $0100 - $0200 is negative and becomes 0xFF00 in 16 bits, beyond the image's 65024 positions.
  // If the position went on wrapping in 16 bits, the bytes after the first 0x100 would land at the
  // start, which the check of the first four bytes rules out.
  EXPECT_EQ(karvelo::getFillIndex(a), 0xFF00);
  emit(0x180, 0x44);  // $0100 to $027F: none of it reaches the image
  EXPECT_EQ(out.str(), OUTSIDE);
  EXPECT_EQ(hexBytes(std::string(a.state.outputBuffer.begin(), a.state.outputBuffer.begin() + 4)), "33 33 00 00");
  karvelo::setOrigin(a, 0x0300);
  emit(1, 0x55);
  std::string file = objectFile();
  // The origin at $0300 is position 0x100, plus the one byte stored there. The outside origin and
  // its bytes have not raised the high-water mark.
  EXPECT_EQ(file.size(), 0x101u);
  EXPECT_EQ(a.state.errorCount, 1);
}

TEST_F(OutputBuffer, AnOriginAtAddressZeroAloneDoesNotGrowTheFile) {
  emit(1);
  karvelo::setOrigin(a, 0x0000);  // position 65024: just outside
  karvelo::setOrigin(a, 0x0201);
  // Unlike the bare origin at $3000 above, one outside the image does not count towards the file
  // size. $0201 is position 1, which gives size 1.
  EXPECT_EQ(objectFile().size(), 1u);
  EXPECT_EQ(a.state.errorCount, 0);  // nothing was dropped
}

TEST_F(OutputBuffer, PatchOutsideTheImageIsDropped) {
  emit(1, 0x66);
  karvelo::patchByte(a, karvelo::IMAGE_SIZE, 0x99);
  karvelo::patchByte(a, -1, 0x99);
  karvelo::patchByte(a, 0x7FFFFFFF, 0x99);
  // Three patches, one just past the end, one before the start and one far out, share a single
  // report and a single error.
  EXPECT_EQ(out.str(), OUTSIDE);
  EXPECT_EQ(a.state.errorCount, 1);
  EXPECT_EQ(hexBytes(objectFile()), "66");
}

// DUMP and INCBIN.

TEST_F(OutputBuffer, StretchWritesTheBytesOfAnAddressRange) {
  karvelo::setOrigin(a, 0xC000);
  for (int i = 0; i < 0x100; ++i) karvelo::emitByte(a, i);
  // The end address is exclusive: $C0FE to $C101 makes four bytes, of which the last two were
  // never emitted and read as zero.
  karvelo::writeStretch(a, "PART.BIN", 0xC0FE, 0xC102);
  EXPECT_EQ(hexBytes(fake.files.files["PART.BIN"]), "FE FF 00 00");
  // An exclusive end of 0x10000 lets the stretch take in $FFFF.
  karvelo::writeStretch(a, "TOP.BIN", 0xFF00, 0x10000);
  EXPECT_EQ(fake.files.files["TOP.BIN"].size(), 0x100u);
  EXPECT_EQ(out.str(), "");

  fake.files.unwritable.insert("NO.BIN");
  karvelo::writeStretch(a, "NO.BIN", 0xC000, 0xC001);
  EXPECT_EQ(out.str(), "*** Cannot write to file NO.BIN ***\n");
  EXPECT_EQ(a.state.errorCount, 1);
}

TEST_F(OutputBuffer, StretchNeverReadsOutsideTheImage) {
  // Addresses from $0100: positions wrap to the top of the 16-bit range.
  karvelo::writeStretch(a, "LOW.BIN", 0x0100, 0x0180);
  EXPECT_EQ(fake.files.files["LOW.BIN"], "");
  EXPECT_EQ(out.str(), OUTSIDE);
}

TEST_F(OutputBuffer, ReadBinaryFillsAtTheFillIndexAndReservesCount) {
  fake.files.files["SPRITE.BIN"] = "\x01\x02\x03";
  emit(1, 0xAA);
  // The lower-case name still finds SPRITE.BIN. The fill index moves by the 5 asked for, from 1 to
  // 6, although the file has 3 bytes.
  karvelo::readBinary(a, "sprite.bin", 5);  // a short file leaves the rest as it was
  EXPECT_EQ(karvelo::getFillIndex(a), 6);
  emit(1, 0xBB);
  EXPECT_EQ(hexBytes(objectFile()), "AA 01 02 03 00 00 BB");
  EXPECT_EQ(a.state.locationCounter, 514);  // INCBIN moves the location itself
}

TEST_F(OutputBuffer, ReadBinaryOfAMissingFileReportsAndStillReserves) {
  // The error block quotes the current line and its number, so both are set by hand here.
  a.state.lineBuffer = "\tINCBIN GONE.BIN";
  a.state.lineNumber = 4;
  karvelo::readBinary(a, "GONE.BIN", 3);
  EXPECT_EQ(out.str(),
            "\n*** \tINCBIN GONE.BIN\n*** File not found \n*** In line 4 of file prog.ASM at location 512\n"
            "*** GONE.BIN\n");
  EXPECT_EQ(karvelo::getFillIndex(a), 3);
  EXPECT_EQ(a.state.errorCount, 1);
}

TEST_F(OutputBuffer, ReadBinaryPastTheImageKeepsWhatFits) {
  fake.files.files["BIG.BIN"] = std::string(10, '\x5A');
  // $FFFC leaves room for 4 of the 10 bytes; the other 6 are dropped and position 0 stays
  // unchanged.
  karvelo::setOrigin(a, 0xFFFC);
  karvelo::readBinary(a, "BIG.BIN", 10);
  EXPECT_EQ(out.str(), OUTSIDE);
  EXPECT_EQ(a.state.errorCount, 1);
  EXPECT_EQ(at(0), 0);
  std::string file = objectFile();
  EXPECT_EQ(file.size(), size_t(karvelo::IMAGE_SIZE));
  EXPECT_EQ(hexBytes(file.substr(file.size() - 5)), "00 5A 5A 5A 5A");
}

TEST_F(OutputBuffer, ReadBinaryWithNoCountReadsNothing) {
  fake.files.files["A.BIN"] = "\x01";
  emit(2, 0xCC);
  karvelo::readBinary(a, "A.BIN", 0);
  karvelo::readBinary(a, "A.BIN", -2);  // never moves the position back
  EXPECT_EQ(karvelo::getFillIndex(a), 2);
  EXPECT_EQ(hexBytes(objectFile()), "CC CC");
}

// ---------------------------------------------------------------------------
// Whole runs.

TEST(ObjectFile, EmptySourceWritesAnEmptyFileInBothModes) {
  // With -c, the core-dump mode, the object file is named prog.200 instead of prog.OBJ. The empty
  // string stands for no option and is not passed on.
  for (const char* option : {"", "-c"}) {
    SCOPED_TRACE(option);
    std::vector<std::string> options;
    if (*option) options.push_back(option);
    testing_support::AssembleResult r = assemble("", options);
    EXPECT_EQ(r.out, "Output:0 bytes   Exec:512   Memory:#\n");
    EXPECT_EQ(r.files.count(*option ? "prog.200" : "prog.OBJ"), 1u);
    EXPECT_EQ(r.object, "");
    EXPECT_EQ(r.status, 0);
  }
}

TEST(ObjectFile, OrgMovesTheBytesOnlyInCoreDumpMode) {
  const std::string source = "\tNOP\n\tNOP\n\tNOP\n\tORG $1000\n\tRTS\n\tRTS\n";
  testing_support::AssembleResult plain = assemble(source);
  // Plain mode strings the bytes together, 3 + 2 = 5. Core-dump mode puts the RTS pair at $1000 -
  // $0200 = 0x0E00, so the file grows to 0x0E00 + 2 = 3586 bytes.
  EXPECT_EQ(hexBytes(plain.object), "EA EA EA 60 60");
  EXPECT_EQ(plain.out, "Output:5 bytes   Exec:512   Memory:#\n");

  testing_support::AssembleResult core = assemble(source, {"-c"});
  ASSERT_EQ(core.object.size(), 3586u);
  EXPECT_EQ(hexBytes(core.object.substr(0, 3)), "EA EA EA");
  EXPECT_EQ(core.object.find_first_not_of('\0', 3), 0x0E00u);
  EXPECT_EQ(hexBytes(core.object.substr(0x0E00)), "60 60");
  EXPECT_EQ(core.out, "Output:3586 bytes   Exec:512   Memory:#\n");
}

TEST(ObjectFile, CoreDumpKeepsTheHighestAddressWritten) {
  testing_support::AssembleResult r =
      assemble("\tORG $1000\n\tDS 256,$11\n\tORG $0800\n\tDS 256,$22\n", {"-c"});
  ASSERT_EQ(r.object.size(), 0x0F00u);
  // $0800 is position 0x0600, and $10FF, the last byte of the higher block, is 0x0EFF, the end of
  // the file.
  EXPECT_EQ(uint8_t(r.object[0x0600]), 0x22);
  EXPECT_EQ(uint8_t(r.object[0x0EFF]), 0x11);
  EXPECT_EQ(r.status, 0);
}

TEST(ObjectFile, FreeFigureAndExecAddress) {
  testing_support::AssembleResult r = assemble("\tFREE 10\n\tFREE 5\n\tNOP\n\tEND $C000\n");
  // The FREE amounts add up, 10 + 5, and the operand of END becomes the exec address, $C000 =
  // 49152.
  EXPECT_EQ(r.out, "Output:1 bytes   Exec:49152   Memory:#   Free:15\n");
}

TEST(ObjectFile, UnwritableObjectFileMakesTheRunFail) {
  testing_support::FakePlatform fake;
  fake.files.files["prog.asm"] = "\tNOP\n";
  fake.files.unwritable.insert("out.OBJ");
  // The second name on the command line sets the object file to out.OBJ. The write fails after the
  // statistics line and no error count is printed, but the status still becomes 1.
  testing_support::AssembleResult r = testing_support::runKarvelo(fake, {"prog", "out"});
  EXPECT_EQ(r.out, "Output:1 bytes   Exec:512   Memory:#\n*** Cannot write to file out.OBJ ***\n");
  EXPECT_EQ(r.status, 1);
}

TEST(ObjectFile, CodeRunningPastFFFFIsReportedOnceAndTheImageKept) {
  testing_support::AssembleResult r = assemble("\tORG $FFFE\n\tNOP\n\tNOP\n\tNOP\n\tNOP\n", {"-c"});
  // Two NOPs fit, at $FFFE and $FFFF, and two are dropped. Unlike a failed write, this error
  // arises during assembly and is counted in the summary ahead of the statistics.
  EXPECT_EQ(r.out, std::string(OUTSIDE) + "1 ERROR WAS REPORTED\nOutput:65024 bytes   Exec:512   Memory:#\n");
  ASSERT_EQ(r.object.size(), size_t(karvelo::IMAGE_SIZE));
  EXPECT_EQ(hexBytes(r.object.substr(0, 1)), "00");
  EXPECT_EQ(hexBytes(r.object.substr(r.object.size() - 2)), "EA EA");
  EXPECT_EQ(r.status, 1);
}

TEST(ObjectFile, ForwardReferencePastTheImageIsDroppedNotWrapped) {
  testing_support::AssembleResult r = assemble("\tORG $FFFE\n\tJMP LATER\nLATER\tNOP\n", {"-c"});
  ASSERT_EQ(r.object.size(), size_t(karvelo::IMAGE_SIZE));
  EXPECT_EQ(hexBytes(r.object.substr(0, 2)), "00 00");
  // The JMP starts at $FFFE, so the high byte of its operand belongs at $10000, outside the image,
  // and is dropped. The low byte at $FFFF is still filled in once LATER is known.
  EXPECT_EQ(hexBytes(r.object.substr(r.object.size() - 2)), "4C 01");  // low byte of $10001
  EXPECT_EQ(r.status, 1);
}

}  // namespace
