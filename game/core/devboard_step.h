#pragma once
// Pieces of the coin handler shared by its rows and the coin-mechanism service.
#include <cstdint>

#include "game/core/devboard.h"
#include "game/core/soundque.h"
#include "native/tq_wrappers.h"

// The serial sound bytes of an accepted coin and a service credit.
enum : uint8_t { DEV_SERIAL_COIN = 0xE4, DEV_SERIAL_SERVICE = 0xE5, DEV_SERIAL_END = 0xFF };

struct dev_slot_t {
    uint32_t slot;      // the slot's three state bytes
    uint32_t set;       // its coin set
    uint32_t count;     // the count word it advances
    uint32_t bit;       // its switch bit
    uint32_t channel;   // the channel byte (a 0 bit is a held switch)
    uint32_t released;  // the inverted released-edge byte (a 1 bit is a release)
};

// Step 1 of a slot step; -1 when the debounce would pass 30.
int dev_debounce(native_ctx_t* ctx, uint32_t slot, uint32_t bit, uint32_t channel);
// The slot step. With regs (the handler's own step) each coin queues its
// serial bytes and D0 takes the set's coins, then the new credits; without
// (the service) neither happens. -1 when the debounce passes 30.
int dev_slot_step(native_ctx_t* ctx, native_regs_t* regs, const dev_slot_t& s);
// A completed set or service credit: one more event for the coin sound.
void dev_count_event(native_ctx_t* ctx);
void dev_give_service_credit(native_ctx_t* ctx);
// One pulse frame of each slot that has pulses pending.
void dev_pulses(native_ctx_t* ctx);
// One byte into the serial sound queue as the handler's call of 0x000C8A,
// which leaves D0 and A0.
void dev_queue_serial(native_ctx_t* ctx, native_regs_t* regs, uint8_t b);
// DevBoard_ServiceTask, telling whether slot B had a pulse frame.
int dev_service(native_ctx_t* ctx, bool* pulsed_b);
