// Wire constants of STK500 version 2 (AVR068), shared by the message layer and the test peer.
#pragma once

#include <cstdint>

namespace stk500 {

constexpr uint8_t messageStart = 0x1B;
constexpr uint8_t token = 0x0E;
// The maker's extension: a text message before the final answer.
constexpr uint8_t interimToken = 0x3E;
constexpr int headerSize = 5;

constexpr uint8_t CMD_SIGN_ON = 0x01;
constexpr uint8_t CMD_SET_PARAMETER = 0x02;
constexpr uint8_t CMD_GET_PARAMETER = 0x03;
constexpr uint8_t CMD_OSCCAL = 0x05;
constexpr uint8_t CMD_LOAD_ADDRESS = 0x06;
constexpr uint8_t CMD_FIRMWARE_UPGRADE = 0x07;
constexpr uint8_t CMD_ENTER_PROGMODE_ISP = 0x10;
constexpr uint8_t CMD_LEAVE_PROGMODE_ISP = 0x11;
constexpr uint8_t CMD_CHIP_ERASE_ISP = 0x12;
constexpr uint8_t CMD_PROGRAM_FLASH_ISP = 0x13;
constexpr uint8_t CMD_READ_FLASH_ISP = 0x14;
constexpr uint8_t CMD_PROGRAM_EEPROM_ISP = 0x15;
constexpr uint8_t CMD_READ_EEPROM_ISP = 0x16;
constexpr uint8_t CMD_PROGRAM_FUSE_ISP = 0x17;
constexpr uint8_t CMD_READ_FUSE_ISP = 0x18;
constexpr uint8_t CMD_PROGRAM_LOCK_ISP = 0x19;
constexpr uint8_t CMD_READ_LOCK_ISP = 0x1A;
constexpr uint8_t CMD_READ_SIGNATURE_ISP = 0x1B;
constexpr uint8_t CMD_READ_OSCCAL_ISP = 0x1C;
constexpr uint8_t CMD_SPI_MULTI = 0x1D;
constexpr uint8_t CMD_SET_CONTROL_STACK = 0x2D;

constexpr uint8_t STATUS_CMD_OK = 0x00;
constexpr uint8_t STATUS_CMD_FAILED = 0xC0;
constexpr uint8_t STATUS_CMD_UNKNOWN = 0xC9;

constexpr uint8_t PARAM_BUILD_NUMBER_LOW = 0x80;
constexpr uint8_t PARAM_BUILD_NUMBER_HIGH = 0x81;
constexpr uint8_t PARAM_HW_VER = 0x90;
constexpr uint8_t PARAM_SW_MAJOR = 0x91;
constexpr uint8_t PARAM_SW_MINOR = 0x92;
constexpr uint8_t PARAM_VTARGET = 0x94;
constexpr uint8_t PARAM_SCK_DURATION = 0x98;
constexpr uint8_t PARAM_TOPCARD_DETECT = 0x9A;

// The sign-on name of the mini programmer's STK500 firmware.
constexpr const char* signOnName = "STK500_2";

}  // namespace stk500
