/* Wire constants of the maker's bootloader boards, shared by the drivers and the test peers (C and C++). */
#ifndef PENDRIX_BOOTLOADER_CODES_H
#define PENDRIX_BOOTLOADER_CODES_H

/* The identification token the host sends to enter burn mode (both dialects), six characters. */
#define BOOT_ID_TOKEN "KvBurn"
#define BOOT_TOKEN_LENGTH 6

/* The maker's serial bootloader (the burn dialog's dialect): the token travels framed by these
   two bytes; the reply is a line of CR-separated fields ended by LF. */
#define BOOT_REQUEST_OPEN 0x02
#define BOOT_REQUEST_CLOSE 0x03
#define BOOT_BOARD_NAME "telboModule"
/* The EEPROM capacity the bootloader does not report. */
#define BOOT_EEPROM_CAPACITY 4096

/* Bootloader board ("kelvoControl"): greeting, answer token and framing. */
#define CONTROL_BOARD_NAME "kelvoControl"
/* The board answers the identification with ten characters that hold this token. */
#define CONTROL_ANSWER_TOKEN "KvCtOK"
#define CONTROL_ANSWER_LENGTH 10
#define CONTROL_BLOCK_SIZE 512
#define CONTROL_BLOCK_OK "E1"
#define CONTROL_CHECKSUM_SEED 36
/* Every image byte is XORed with the scramble value; while a block is sent each byte is also
   XORed with CONTROL_POSITION_VALUE of its position in the block. */
#define CONTROL_SCRAMBLE 0x5A
#define CONTROL_POSITION_VALUE(position) ((unsigned char)(((position) * 7 + 3) & 0xFF))

#endif
