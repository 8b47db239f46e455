/* A program with one kind of the bytes avr-libc places outside the flash: the signature, fuse or lock bytes, and EEPROM data. */
#include <avr/eeprom.h>
#include <avr/io.h>
#if defined(WITH_SIGNATURE)
#include <avr/signature.h>
#elif defined(WITH_FUSES)
#include <avr/fuse.h>
FUSES = {.low = 0xE2, .high = 0xD1, .extended = 0xFD};
#elif defined(WITH_LOCKBITS)
#include <avr/lock.h>
LOCKBITS = LB_MODE_3;
#endif

uint8_t table[4] EEMEM = {'K', 'I', 'V', 0};

int main(void)
{
    DDRB |= _BV(5);
    for (;;) {
        if (eeprom_read_byte(&table[0]) == 'K')
            PORTB ^= _BV(5);
    }
}
