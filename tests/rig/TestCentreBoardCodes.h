/* The test centre board's command bytes and waveform, shared by its firmware and the tests. */
#ifndef TESTCENTRE_BOARD_CODES_H
#define TESTCENTRE_BOARD_CODES_H

#include <stdint.h>

/* Each start command begins its sequence anew; the board sends it until another command comes.
 * The command bytes are not echoed; every other received byte is. */
#define TC_TEXT 0xF1    /* lines "Zeile 0\r\n", "Zeile 1\r\n", ... (the number counts to 65535 and wraps) */
#define TC_COUNTER 0xF2 /* bytes 0, 1, ..., 255, 0, 1, ... */
#define TC_WAVE 0xF3    /* the sine below, one period per TC_WAVE_SAMPLES bytes */
#define TC_QUIET 0xF4   /* sends nothing but echoes */
#define TC_PACE 0xF5    /* followed by n: n milliseconds between two sent bytes (0: the line's rate) */

#define TC_WAVE_SAMPLES 64
/* round(128 + 120 * sin(2 pi i / 64)) */
static const uint8_t tcWave[TC_WAVE_SAMPLES] = {
    128, 140, 151, 163, 174, 185, 195, 204, 213, 221, 228, 234, 239, 243, 246, 247,
    248, 247, 246, 243, 239, 234, 228, 221, 213, 204, 195, 185, 174, 163, 151, 140,
    128, 116, 105, 93, 82, 71, 61, 52, 43, 35, 28, 22, 17, 13, 10, 9,
    8, 9, 10, 13, 17, 22, 28, 35, 43, 52, 61, 71, 82, 93, 105, 116};

#endif
