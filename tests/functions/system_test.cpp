/*
 * Checks the calculations behind the system functions on values passed in by the test: a byte
 * count, a command line buffer, a letter or a DisplayFacts. The expected numbers therefore do not
 * depend on the machine that runs it. DisplayFacts is used first with its defaults, which describe
 * an 80 by 25 text screen, and then with single fields changed.
 */
#include <gtest/gtest.h>

#include "runtime/functions/system.h"

namespace vex::functions {
namespace {

TEST(FreeMemory, ParagraphCountIsASignedSixteenBitNumber) {
    // 468930 / 16 is 29308 and a fraction; the fraction is dropped before multiplying back, giving
    // 468928.
    EXPECT_EQ(free_memory_bytes(468930), 468928);    // 29308 paragraphs
    EXPECT_EQ(free_memory_bytes(15), 0);
    EXPECT_EQ(free_memory_bytes(524288), -524288);   // 32768 paragraphs read as -32768
    EXPECT_EQ(free_memory_bytes(655360), -393216);   // 40960 paragraphs
    // 0xFFFF read as a signed number is -1, and -1 * 16 = -16.
    EXPECT_EQ(free_memory_bytes(4000000), -16);      // DOS reports at most 0xFFFF paragraphs
}

TEST(CommandLine, LeadingSpacesAreSkipped) {
    // The bytes after the NUL are leftovers that must not appear in the result.
    const char line[8] = {' ', ' ', 'a', 'b', 'c', '\0', 'x', 'y'};
    EXPECT_EQ(command_line_text(line, sizeof line), "abc");
    const char full[3] = {' ', 'a', 'b'};  // no terminator: stops at the buffer's end
    EXPECT_EQ(command_line_text(full, sizeof full), "ab");
    const char blank[3] = {' ', ' ', '\0'};
    EXPECT_EQ(command_line_text(blank, sizeof blank), "");
}

TEST(DriveLetters, BothCasesNameTheSameDrive) {
    EXPECT_EQ(drive_number_of_letter('A'), 1);
    EXPECT_EQ(drive_number_of_letter('a'), 1);
    EXPECT_EQ(drive_number_of_letter('c'), 3);
    EXPECT_EQ(drive_number_of_letter('Z'), 26);
    EXPECT_EQ(drive_number_of_letter('@'), 0);  // the default drive
    EXPECT_LT(drive_number_of_letter(0), 0);
}

TEST(SystemInformation, TextModeItems) {
    DisplayFacts d;
    // Numbers outside the known items, such as 0 and -1, give 0.
    const struct { int16_t item; double expected; } cases[] = {
        {1, 80}, {2, 25}, {3, 640}, {4, 200}, {5, 15}, {6, 31}, {7, 0}, {8, 0}, {9, 0}, {10, 640},
        {11, 200}, {12, 0}, {13, 5}, {14, 0}, {15, 0}, {17, 16}, {-1, 0}, {0, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(system_information(d, c.item), c.expected) << c.item;
    d.dos_major = 6, d.dos_minor = 22;
    EXPECT_EQ(system_information(d, 13), 6);
    EXPECT_EQ(system_information(d, 14), 22);
}

TEST(SystemInformation, GraphicsModesReportPixels) {
    DisplayFacts d;
    d.screen_mode = 1000, d.mode_class = 12, d.screen_width = 640, d.screen_height = 480;
    d.max_x = 639, d.max_y = 479, d.max_palette = 33554431;
    EXPECT_EQ(system_information(d, 1), 640);
    EXPECT_EQ(system_information(d, 2), 480);
    EXPECT_EQ(system_information(d, 4), 480);
    EXPECT_EQ(system_information(d, 6), 33554431);
    // Mode 1000 is answered with its class, 12, while mode 9 below is answered with its own number
    // although the class is unchanged.
    EXPECT_EQ(system_information(d, 7), 12);
    d.screen_mode = 9;
    EXPECT_EQ(system_information(d, 7), 9);
}

}  // namespace
}  // namespace vex::functions
