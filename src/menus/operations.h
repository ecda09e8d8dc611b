/*
 * Ties each menu operation to the function that runs it. sequence_of uses the operation's value as
 * an index into kSequences, and a check at compile time holds that table to the order of
 * kOperations. A new operation needs a row at the same place in both.
 */
#pragma once
// The routines each operation of the main menu runs, a fixed sequence for each, in the order of
// the operations' table (common/operation.h).

#include <array>

#include "common/operation.h"
#include "common/program_state.h"

namespace eprom {

void EPROM_TO_BUF(Program& prog);
void EPROM_TO_DISK(Program& prog);
void BURN_BUF_EPROM(Program& prog);
void STORE(Program& prog);
void DISK_TO_EPROM(Program& prog);
void DIRECTORY(Program& prog);
void EXE_TO_BIOS(Program& prog);
void HARD_COPY(Program& prog);
void BLK_TEST(Program& prog);
void CHK_SUM(Program& prog);
void SELECT_TYPE(Program& prog);
void VERIFY(Program& prog);
void ALGORITHM(Program& prog);

struct Sequence {
  Operation operation;
  void (*run)(Program&);
};

// The size comes from kOperations, so a row too many does not compile, and a row too few leaves a
// zeroed last entry with a null run.
inline constexpr std::array<Sequence, kOperations.size()> kSequences = {{
    {Operation::kEpromToBuf, EPROM_TO_BUF},
    {Operation::kEpromToDisk, EPROM_TO_DISK},
    {Operation::kBurnBufEprom, BURN_BUF_EPROM},
    {Operation::kStore, STORE},
    {Operation::kDiskToEprom, DISK_TO_EPROM},
    {Operation::kDirectory, DIRECTORY},
    {Operation::kExeToBios, EXE_TO_BIOS},
    {Operation::kHardCopy, HARD_COPY},
    {Operation::kBlkTest, BLK_TEST},
    {Operation::kChkSum, CHK_SUM},
    {Operation::kSelectType, SELECT_TYPE},
    {Operation::kVerify, VERIFY},
    {Operation::kAlgorithm, ALGORITHM},
}};

constexpr bool sequences_follow_table() {
  for (std::size_t i = 0; i < kSequences.size(); ++i)
    if (kSequences[i].operation != kOperations[i].operation) return false;
  return true;
}
static_assert(sequences_follow_table(), "kSequences lists the operations in their table's order");

// The enumerators must count up from 0 in the table's order: kEpromToBuf, the first row, must be
// 0.
constexpr void (*sequence_of(Operation operation))(Program&) {
  return kSequences[static_cast<std::size_t>(operation)].run;
}

}  // namespace eprom
