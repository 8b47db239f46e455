/* Wire constants of the serial programmers, shared by the drivers and the test peers (C and C++). */
#ifndef PENDRIX_PROGRAMMER_CODES_H
#define PENDRIX_PROGRAMMER_CODES_H

/* The command channel's escape prefix: seven bytes with the high bit set, then one command
   letter; the firmware answers one line ended by LF. */
#define PROG_ESCAPE_LENGTH 7
#define PROG_ESCAPE_0 0xF5
#define PROG_ESCAPE_1 0xA9
#define PROG_ESCAPE_2 0xE3
#define PROG_ESCAPE_3 0x9B
#define PROG_ESCAPE_4 0xC7
#define PROG_ESCAPE_5 0xB1
#define PROG_ESCAPE_6 0xDD
/* The seven bytes as an initializer, for every sender and peer. */
#define PROG_ESCAPE_PREFIX                                                                                     \
    {                                                                                                          \
        PROG_ESCAPE_0, PROG_ESCAPE_1, PROG_ESCAPE_2, PROG_ESCAPE_3, PROG_ESCAPE_4, PROG_ESCAPE_5, PROG_ESCAPE_6 \
    }
/* Encloses the version in the reply to the version command. */
#define PROG_VERSION_MARKER 0xA7
/* The version reply of the maker's USB programmers names them so. */
#define PROG_CHANNEL_NAME "KelvoUSB"

/* Command letters of the command channel. */
#define PROG_CMD_VERSION 'v'
#define PROG_CMD_INFO 'i'
#define PROG_CMD_PROGRAMMING 'p'
#define PROG_CMD_DATA 'd'
#define PROG_CMD_QUIET 'q'
#define PROG_CMD_RESET 'r'
#define PROG_CMD_POWER_ON '+'
#define PROG_CMD_POWER_OFF '-'
#define PROG_CMD_COMMAND_MODE 'm'
#define PROG_CMD_FIRMWARE_TYPE 't'
#define PROG_CMD_SUPPLY_STATE '%'
#define PROG_CMD_VOLTAGE '^'
#define PROG_CMD_BOOTLOADER 'R'
/* The reply line of a mode, supply or reset command: "OK" + LF, or "ERR" + LF. */
#define PROG_CHANNEL_OK "OK"
#define PROG_CHANNEL_ERROR "ERR"

/* The two acknowledgement codes of the USB programmers' mode switch: the mini programmer's
   reply line holds one of them; the Pro answers one of them, the switch letter, CR and LF. */
#define PROG_MODE_ACK_1 "\xF1\xAC"
#define PROG_MODE_ACK_2 "\xF2\xAC"
/* The codes' lead bytes and their shared end byte. The mini programmer's reply to 'v' is a
   lead byte, its name and " V" + version, a lead byte and a code; its other replies are a code
   followed by the value ('t': the firmware letter, '%': supply while burning, '^': voltage). */
#define PROG_ACK_LEAD_1 0xF1
#define PROG_ACK_LEAD_2 0xF2
#define PROG_ACK_END 0xAC
/* The mini programmer's firmware letters in the reply to 't'. */
#define MINI_FIRMWARE_AVR911 'a'
#define MINI_FIRMWARE_STK500 's'
/* The mini programmer's supply while burning ('w' inactive, 'W' active) and its voltage, each
   a command letter and the value in the replies to '%' and '^'. */
#define MINI_SUPPLY_INACTIVE 'w'
#define MINI_SUPPLY_ACTIVE 'W'
#define MINI_VOLTAGE_3V '3'
#define MINI_VOLTAGE_5V '5'
/* Ends the firmware text that follows "KelvoUSB " in the second-generation programmer's reply
   to 'v': the lead byte of the second acknowledgement code. */
#define PROG_FIRMWARE_END PROG_ACK_LEAD_2
/* Begins an interim line of the Pro's line protocol (a speed scan's progress). */
#define PRO_INTERIM_MARK 0xBB
/* Sent alone before a Pro's command line or the mini's version query: clears what the
   firmware had half read. */
#define PROG_ESC 0x1B

/* AVR910/AVR109: a command is acknowledged by CR; an unknown one is answered by '?'. */
#define AVR910_ACK 0x0D
#define AVR910_UNKNOWN '?'
/* The identifier of the 'S' command, seven characters without terminator. */
#define AVR910_PROGRAMMER_ID "AVR ISP"
#define AVR910_PROGRAMMER_ID_LENGTH 7
/* Yes, in the replies to 'a' and 'b'. */
#define AVR910_YES 'Y'

/* AVR910/AVR109 commands. */
#define AVR910_ENTER_PROGRAMMING 'P'
#define AVR910_LEAVE_PROGRAMMING 'L'
#define AVR910_IDENTIFY 'S'
#define AVR910_SOFTWARE_VERSION 'V'
#define AVR910_HARDWARE_VERSION 'v'
#define AVR910_PROGRAMMER_TYPE 'p'
#define AVR910_DEVICE_CODES 't'
#define AVR910_SELECT_DEVICE 'T'
#define AVR910_SET_LED 'x'
#define AVR910_CLEAR_LED 'y'
#define AVR910_READ_SIGNATURE 's'
#define AVR910_AUTO_INCREMENT 'a'
#define AVR910_BLOCK_SUPPORT 'b'
#define AVR910_CHIP_ERASE 'e'
#define AVR910_SET_ADDRESS 'A'
#define AVR910_SET_LONG_ADDRESS 'H'
#define AVR910_BLOCK_WRITE 'B'
#define AVR910_BLOCK_READ 'g'
/* The memory of a block command; 'f' asks for the block's byte sum instead of its bytes. */
#define AVR910_MEMORY_FLASH 'F'
#define AVR910_MEMORY_EEPROM 'E'
#define AVR910_MEMORY_FLASH_SUM 'f'
#define AVR910_LOAD_FLASH_LOW 'c'
#define AVR910_LOAD_FLASH_HIGH 'C'
#define AVR910_WRITE_PAGE 'm'
#define AVR910_READ_FLASH 'R'
#define AVR910_WRITE_EEPROM 'D'
#define AVR910_READ_EEPROM 'd'
#define AVR910_READ_LOW_FUSE 'F'
#define AVR910_READ_HIGH_FUSE 'N'
#define AVR910_READ_EXTENDED_FUSE 'Q'
#define AVR910_READ_LOCK 'r'
#define AVR910_WRITE_LOW_FUSE 'f'
#define AVR910_WRITE_HIGH_FUSE 0xA2
#define AVR910_WRITE_EXTENDED_FUSE 0xA3
#define AVR910_WRITE_LOCK 'l'
#define AVR910_UNIVERSAL ':'
#define AVR910_NEW_UNIVERSAL '.'
/* AVR109: leaves the bootloader for the application. */
#define AVR109_EXIT_BOOTLOADER 'E'
/* The answer to 'p': a serial programmer. */
#define AVR910_TYPE_SERIAL 'S'
/* Largest size of one 'g' checksum command. */
#define AVR910_CHECKSUM_CHUNK 0x4000

#endif
