// The UART's registers as a program reaches them through its ports.
#include <gtest/gtest.h>

#include "platform/serial/uart.h"

namespace vex::platform {
namespace {

TEST(Uart, DivisorLatchSharesTheDataAndInterruptEnableRegisters) {
    Uart u;
    u.write(kUartLineControl, kLcrDivisorLatch | 0x03);
    EXPECT_TRUE(u.write(kUartData, 0x80).settings_changed);
    u.write(kUartInterruptEnable, 0x01);
    EXPECT_EQ(u.divisor(), 384);
    EXPECT_EQ(u.read(kUartData), 0x80);  // the latch, not a received byte
    EXPECT_EQ(u.read(kUartInterruptEnable), 0x01);
    EXPECT_EQ(u.interrupt_enable(), 0);  // went into the latch

    u.write(kUartLineControl, 0x03);
    const Uart::WriteEffect sent = u.write(kUartData, 'A');
    EXPECT_TRUE(sent.transmitted);
    EXPECT_EQ(sent.byte, 'A');
    EXPECT_EQ(u.divisor(), 384);
    u.write(kUartInterruptEnable, 0xFF);
    EXPECT_EQ(u.interrupt_enable(), 0x0F);  // the upper four bits do not exist
}

TEST(Uart, ReceiveRegisterOverrunAndTheInterruptLine) {
    Uart u;
    u.receive('x');
    EXPECT_FALSE(u.interrupt_requested());  // nothing enabled, OUT2 low
    u.write(kUartInterruptEnable, kIerReceived);
    EXPECT_FALSE(u.interrupt_requested());
    u.write(kUartModemControl, kMcrOut2);
    EXPECT_TRUE(u.interrupt_requested());

    u.receive('y');  // before the program took x
    const uint8_t status = u.read(kUartLineStatus);
    EXPECT_EQ(status & (kLsrDataReady | kLsrOverrun), kLsrDataReady | kLsrOverrun);
    EXPECT_EQ(u.read(kUartLineStatus) & kLsrOverrun, 0);  // cleared by reading
    EXPECT_EQ(u.read(kUartData), 'y');
    EXPECT_FALSE(u.holds_received_byte());
    EXPECT_FALSE(u.interrupt_requested());
    EXPECT_EQ(u.read(kUartLineStatus) & (kLsrHoldingEmpty | kLsrShiftEmpty), kLsrHoldingEmpty | kLsrShiftEmpty);
}

TEST(Uart, ModemStatusKeepsChangesUntilRead) {
    Uart u;
    u.set_modem_lines(kMsrCts | kMsrDsr | kMsrCarrier | kMsrRing);
    EXPECT_EQ(u.read(kUartModemStatus), 0xF0 | 0x01 | 0x02 | 0x08);  // rising ring is no change bit
    EXPECT_EQ(u.read(kUartModemStatus), 0xF0);
    u.set_modem_lines(kMsrCts);  // DSR, ring and carrier drop
    EXPECT_EQ(u.read(kUartModemStatus), kMsrCts | 0x02 | 0x04 | 0x08);
    EXPECT_EQ(u.read(kUartModemStatus), kMsrCts);
}

}  // namespace
}  // namespace vex::platform
