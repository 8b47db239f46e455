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
/* Encloses the version in the reply to the version command. */
#define PROG_VERSION_MARKER 0xA7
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
/* Ends the firmware text that follows "KelvoUSB " in the second-generation programmer's reply
   to 'v': the lead byte of the second acknowledgement code. */
#define PROG_FIRMWARE_END PROG_ACK_LEAD_2
/* Begins an interim line of the Pro's line protocol (a speed scan's progress). */
#define PRO_INTERIM_MARK 0xBB

/* AVR910/AVR109: a command is acknowledged by CR; an unknown one is answered by '?'. */
#define AVR910_ACK 0x0D
#define AVR910_UNKNOWN '?'
/* The identifier of the 'S' command, seven characters without terminator. */
#define AVR910_PROGRAMMER_ID "AVR ISP"
/* Largest size of one 'g' checksum command. */
#define AVR910_CHECKSUM_CHUNK 0x4000

#endif
