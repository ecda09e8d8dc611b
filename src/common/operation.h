#pragma once
// The operations of the main menu, in one table: each one's key letter, its words on the menu
// and what it does to the part in the socket. The menu's dispatch, the job record and the shell's
// commands all know an operation by this table; the routines each one runs are the menu's
// (menus/operations.h), in the same order.

#include <array>
#include <cstdint>
#include <string_view>

namespace eprom {

enum class Operation : uint8_t {
  kEpromToBuf,
  kEpromToDisk,
  kBurnBufEprom,
  kStore,
  kDiskToEprom,
  kDirectory,
  kExeToBios,
  kHardCopy,
  kBlkTest,
  kChkSum,
  kSelectType,
  kVerify,
  kAlgorithm,
};

// The pass an operation makes over the part, as its record reads it.
enum class PassKind : uint8_t {
  kNone,         // the part is not touched
  kRead,         // into the buffer
  kListing,      // to the printer
  kBlankCheck,   // every cell against 0xFF
  kVerify,       // every cell against the buffer
  kProgramming,  // from the buffer
};

struct OperationEntry {
  Operation operation;
  char key;               // lower case; the upper case selects the same operation
  std::string_view text;  // as the menu's line shows it after the dots
  PassKind pass;
};

inline constexpr std::array<OperationEntry, 13> kOperations = {{
    {Operation::kEpromToBuf, 'm', "Copy EPROM  to MEMORY", PassKind::kRead},
    {Operation::kEpromToDisk, 'g', "Copy EPROM  to DISK", PassKind::kRead},
    {Operation::kBurnBufEprom, 'p', "Copy MEMORY to EPROM", PassKind::kProgramming},
    {Operation::kStore, 'j', "Copy MEMORY to DISK", PassKind::kNone},
    {Operation::kDiskToEprom, 'k', "Copy DISK   to EPROM", PassKind::kProgramming},
    {Operation::kDirectory, 'd', "Copy DISK   to MEMORY", PassKind::kNone},
    {Operation::kExeToBios, 'e', "Convert EXE format to BIOS format", PassKind::kNone},
    {Operation::kHardCopy, 'h', "Hardcopy of EPROM", PassKind::kListing},
    {Operation::kBlkTest, 'b', "Blank check EPROM", PassKind::kBlankCheck},
    {Operation::kChkSum, 'c', "Calculate Checksum of MEMORY", PassKind::kNone},
    {Operation::kSelectType, 's', "Select EPROM type", PassKind::kNone},
    {Operation::kVerify, 'v', "Verify EPROM with MEMORY", PassKind::kVerify},
    {Operation::kAlgorithm, 'a', "Select programming Algorithm", PassKind::kNone},
}};

constexpr bool table_follows_enum() {
  for (std::size_t i = 0; i < kOperations.size(); ++i)
    if (static_cast<std::size_t>(kOperations[i].operation) != i) return false;
  return true;
}
static_assert(table_follows_enum(), "kOperations lists the operations in their enum's order");

constexpr const OperationEntry& operation_entry(Operation operation) {
  return kOperations[static_cast<std::size_t>(operation)];
}

constexpr char operation_key(Operation operation) { return operation_entry(operation).key; }

// The entry of a key letter in either case; none for a key that selects nothing.
constexpr const OperationEntry* operation_with_key(char key) {
  const char lower = (key >= 'A' && key <= 'Z') ? static_cast<char>(key + 32) : key;
  for (const OperationEntry& entry : kOperations)
    if (entry.key == lower) return &entry;
  return nullptr;
}

}  // namespace eprom
