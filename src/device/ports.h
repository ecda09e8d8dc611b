#pragma once
// The programmer card's five byte-wide ports and the control values the program writes.

#include <cstdint>

namespace eprom {

inline constexpr uint16_t ADDR_LO_PORT = 0x314;   // address bits 0-7
inline constexpr uint16_t ADDR_HI_PORT = 0x315;   // address bits 8-15; bits 6, 4, 3 double up
inline constexpr uint16_t DATA_OUT_PORT = 0x316;  // byte to program or to store in the fixture
inline constexpr uint16_t CONTROL_PORT = 0x317;   // control bits 0-4
inline constexpr uint16_t DATA_IN_PORT = 0x318;   // byte the device drives

inline constexpr uint16_t kCardFirstPort = ADDR_LO_PORT;
inline constexpr uint16_t kCardLastPort = DATA_IN_PORT;

// ADDR_HI_PORT bits.
inline constexpr uint8_t kProgramPinBit = 0x40;  // 2764/27128 program pin, A14 on others
inline constexpr uint8_t kFixtureStrobeBit = 0x10;
inline constexpr uint8_t kFixtureA11Bit = 0x08;

// CONTROL_PORT: bit 0 chip select (0 selects), bit 1 output enable (0 enables), bit 2 the
// programming supply, bits 3 and 4 the MC68701 fixture.
inline constexpr uint8_t kControlDeselectBit = 0x01;
inline constexpr uint8_t kControlOutputsOffBit = 0x02;
inline constexpr uint8_t kControlSupplyBit = 0x04;
inline constexpr uint8_t kControlIdle = 0x03;
inline constexpr uint8_t kControlRead = 0x00;
inline constexpr uint8_t kControlOutputsOff = 0x02;
inline constexpr uint8_t kControlProgramIdle = 0x07;
inline constexpr uint8_t kControlProgramPulse = 0x06;
inline constexpr uint8_t kControlProgramVerify = 0x04;
inline constexpr uint8_t kControlFixture = 0x18;
inline constexpr uint8_t kControlFixtureProgram = 0x1C;

}  // namespace eprom
