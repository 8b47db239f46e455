/* AVR109 bootloader for the simulated boards: block mode, the flash checksum extension, SPM writes. */
#include <avr/boot.h>
#include <avr/eeprom.h>
#include <avr/io.h>
#include <avr/interrupt.h>
#include <avr/pgmspace.h>
#include <avr/sleep.h>
#include <stdint.h>

#include "device/ProgrammerCodes.h"

/* APP_END: first byte of the boot section, which writes and erases never touch. */
#define BLOCK_SIZE 256

static uint8_t block[BLOCK_SIZE];
static uint8_t page[SPM_PAGESIZE];
/* Words for flash, bytes for EEPROM, as AVR109 counts them. */
static uint32_t address;

static void put(uint8_t c)
{
	while (!(UCSR0A & _BV(UDRE0)))
		;
	UDR0 = c;
}

static uint8_t get(void)
{
	while (!(UCSR0A & _BV(RXC0)))
		;
	return UDR0;
}

static uint16_t getWord(void)
{
	uint16_t high = get();
	return (high << 8) | get();
}

/* Read-modify-write of every page the bytes touch, so that no chip erase is needed before. */
static void writeFlash(uint32_t at, const uint8_t *data, uint16_t count)
{
	while (count) {
		uint16_t base = (uint16_t)(at & ~(uint32_t)(SPM_PAGESIZE - 1));
		uint16_t offset = (uint16_t)at - base;
		uint16_t take = SPM_PAGESIZE - offset;
		if (take > count)
			take = count;
		if (base < APP_END) {
			for (uint16_t i = 0; i < SPM_PAGESIZE; i++)
				page[i] = (i >= offset && i < offset + take) ? data[i - offset] : pgm_read_byte(base + i);
			boot_page_erase(base);
			boot_spm_busy_wait();
			for (uint16_t i = 0; i < SPM_PAGESIZE; i += 2)
				boot_page_fill(base + i, page[i] | (page[i + 1] << 8));
			boot_page_write(base);
			boot_spm_busy_wait();
			boot_rww_enable();
		}
		at += take;
		data += take;
		count -= take;
	}
}

static void eraseApplication(void)
{
	for (uint16_t base = 0; base < APP_END; base += SPM_PAGESIZE) {
		boot_page_erase(base);
		boot_spm_busy_wait();
	}
	boot_rww_enable();
}

static void blockWrite(void)
{
	uint16_t size = getWord();
	uint8_t memory = get();
	if (size > BLOCK_SIZE || (memory != 'F' && memory != 'E')) {
		put(AVR910_UNKNOWN);
		return;
	}
	for (uint16_t i = 0; i < size; i++)
		block[i] = get();
	if (memory == 'F') {
		writeFlash(address * 2, block, size);
		address += (size + 1) / 2;
	} else {
		for (uint16_t i = 0; i < size; i++)
			eeprom_write_byte((uint8_t *)(uint16_t)address++, block[i]);
	}
	put(AVR910_ACK);
}

static void blockRead(void)
{
	uint16_t size = getWord();
	uint8_t memory = get();
	if (memory == 'F') {
		for (uint16_t i = 0; i < size; i++)
			put(pgm_read_byte((uint16_t)(address * 2 + i)));
		address += (size + 1) / 2;
	} else if (memory == 'E') {
		for (uint16_t i = 0; i < size; i++)
			put(eeprom_read_byte((const uint8_t *)(uint16_t)address++));
	} else if (memory == 'f') {
		uint32_t sum = 0;
		for (uint16_t i = 0; i < size; i++)
			sum += pgm_read_byte((uint16_t)(address * 2 + i));
		address += (size + 1) / 2;
		put(sum >> 24);
		put(sum >> 16);
		put(sum >> 8);
		put(sum);
	} else {
		put(AVR910_UNKNOWN);
	}
}

static void putText(const char *text)
{
	while (*text)
		put(*text++);
}

int main(void)
{
	uint8_t low = 0xFF;
	UCSR0A = _BV(U2X0);
	UBRR0 = F_CPU / (8UL * BAUD_RATE) - 1;
	UCSR0B = _BV(RXEN0) | _BV(TXEN0);
	UCSR0C = _BV(UCSZ01) | _BV(UCSZ00);

	for (;;) {
		uint8_t c = get();
		switch (c) {
		case AVR910_ENTER_PROGRAMMING: case AVR910_LEAVE_PROGRAMMING: case AVR910_SET_LED: case AVR910_CLEAR_LED: case AVR910_WRITE_PAGE:
			put(AVR910_ACK);
			break;
		case AVR910_SELECT_DEVICE:
			get();
			put(AVR910_ACK);
			break;
		case AVR109_EXIT_BOOTLOADER:
			/* Leaving the bootloader ends the simulated board, which then dumps its
			 * memories: the next session starts a fresh board. */
			put(AVR910_ACK);
			while (!(UCSR0A & _BV(TXC0)))
				;
			cli();
			sleep_enable();
			sleep_cpu();
			break;
		case AVR910_IDENTIFY:
			putText(AVR910_PROGRAMMER_ID);
			break;
		case AVR910_SOFTWARE_VERSION:
			putText("30");
			break;
		case AVR910_PROGRAMMER_TYPE:
			put(AVR910_TYPE_SERIAL);
			break;
		case AVR910_DEVICE_CODES:
			put(0x74);
			put(0);
			break;
		case AVR910_AUTO_INCREMENT:
			put(AVR910_YES);
			break;
		case AVR910_BLOCK_SUPPORT:
			put(AVR910_YES);
			put(BLOCK_SIZE >> 8);
			put(BLOCK_SIZE & 0xFF);
			break;
		case AVR910_READ_SIGNATURE:
			put(SIGNATURE_2);
			put(SIGNATURE_1);
			put(SIGNATURE_0);
			break;
		case AVR910_SET_ADDRESS:
			address = getWord();
			put(AVR910_ACK);
			break;
		case AVR910_SET_LONG_ADDRESS:
			address = (uint32_t)get() << 16;
			address |= getWord();
			put(AVR910_ACK);
			break;
		case AVR910_CHIP_ERASE:
			eraseApplication();
			put(AVR910_ACK);
			break;
		case AVR910_BLOCK_WRITE:
			blockWrite();
			break;
		case AVR910_BLOCK_READ:
			blockRead();
			break;
		case AVR910_READ_FLASH: {
			uint16_t at = (uint16_t)(address * 2);
			put(pgm_read_byte(at + 1));
			put(pgm_read_byte(at));
			address++;
			break;
		}
		case AVR910_LOAD_FLASH_LOW:
			low = get();
			put(AVR910_ACK);
			break;
		case AVR910_LOAD_FLASH_HIGH: {
			uint8_t word[2] = { low, get() };
			writeFlash(address * 2, word, 2);
			address++;
			put(AVR910_ACK);
			break;
		}
		case AVR910_WRITE_EEPROM:
			eeprom_write_byte((uint8_t *)(uint16_t)address++, get());
			put(AVR910_ACK);
			break;
		case AVR910_READ_EEPROM:
			put(eeprom_read_byte((const uint8_t *)(uint16_t)address++));
			break;
		case AVR910_READ_LOW_FUSE:
			put(boot_lock_fuse_bits_get(GET_LOW_FUSE_BITS));
			break;
		case AVR910_READ_HIGH_FUSE:
			put(boot_lock_fuse_bits_get(GET_HIGH_FUSE_BITS));
			break;
		case AVR910_READ_EXTENDED_FUSE:
			put(boot_lock_fuse_bits_get(GET_EXTENDED_FUSE_BITS));
			break;
		case AVR910_READ_LOCK:
			put(boot_lock_fuse_bits_get(GET_LOCK_BITS));
			break;
		default:
			put(AVR910_UNKNOWN);
			break;
		}
	}
}
