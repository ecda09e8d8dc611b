/*
 * Paints and moves the selection bar by rewriting attribute bytes in text memory, leaving the
 * characters alone. GET_SCAN picks a move by scan code, and the move changes CURSOR between two
 * paints. CUR_FLAG chooses between a one-column list that stops at its ends and a directory grid
 * of 20 rows by 4 columns that wraps.
 */
#include "common/highlight.h"

#include "common/console.h"

namespace eprom {

void COLOR(Pc& pc, int top, int left, int bottom, int right, uint8_t attribute) {
  const uint16_t segment = static_cast<uint16_t>(kTextSegment + pc.video.active_page * 0x100);
  for (int r = top - 1; r <= bottom - 1; ++r) {
    for (int c = left - 1; c <= right - 1; ++c) {
      // A cell is a character byte then its attribute, hence the + 1: 0-based column 3 is byte 7
      // of its row.
      const auto offset = static_cast<uint16_t>(static_cast<std::size_t>(r) * kRowBytes +
                                                static_cast<std::size_t>(c) * 2 + 1);
      if (uint8_t* cell = pc.video.at(segment, offset)) *cell = attribute;
    }
  }
}

void SET_CURSOR(Program& prog, uint8_t attribute) {
  const int r = row_of(prog.P.CURSOR);
  const int c = col_of(prog.P.CURSOR);
  // CURSOR is 0-based, COLOR 1-based and inclusive: at column 15 with CURSOR_SIZE 11 this paints
  // columns 16 to 27, twelve cells.
  COLOR(prog.pc, r + 1, c + 1, r + 1, c + 1 + prog.P.CURSOR_SIZE, attribute);
}

namespace {

constexpr uint16_t kDirectoryLast = position(19, 45);
constexpr int kDirectoryColumnStep = 15;

// Every move repaints: the old place plain, the new (or the same) place highlighted.
template <typename Move>
void move_bar(Program& prog, Move move) {
  // Must come before the move, since SET_CURSOR finds the old place through CURSOR.
  SET_CURSOR(prog, kPlainAttribute);
  move(prog.P.CURSOR);
  SET_CURSOR(prog, kBarAttribute);
}

struct ListLimits {
  uint16_t first, last;
};

ListLimits list_limits(uint8_t mode) {
  return mode == TYPE_LIST_MODE ? ListLimits{position(2, 0), position(9, 0)}
                                : ListLimits{position(5, 4), position(18, 4)};
}

}  // namespace

void CUR_DOWN(Program& prog) {
  const uint8_t mode = prog.P.CUR_FLAG;
  move_bar(prog, [mode](uint16_t& cur) {
    if (mode != DIRECTORY_MODE) {
      // Adding 0x100 steps one row, the row being the high byte.
      if (cur != list_limits(mode).last) cur = static_cast<uint16_t>(cur + 0x100);
      return;
    }
    if (cur == kDirectoryLast) {
      cur = 0;
      return;
    }
    int r = row_of(cur) + 1;
    int c = col_of(cur);
    // Below row 19 the bar goes on at the top of the next column: (19, 15) to (0, 30). The last
    // place has returned already, so the column stays within 45.
    if (r == 20) {
      r = 0;
      c += kDirectoryColumnStep;
    }
    cur = position(static_cast<uint8_t>(r), static_cast<uint8_t>(c));
  });
}

void CUR_UP(Program& prog) {
  const uint8_t mode = prog.P.CUR_FLAG;
  move_bar(prog, [mode](uint16_t& cur) {
    if (mode != DIRECTORY_MODE) {
      if (cur != list_limits(mode).first) cur = static_cast<uint16_t>(cur - 0x100);
      return;
    }
    if (cur == 0) {
      cur = kDirectoryLast;
      return;
    }
    int r = row_of(cur) - 1;
    int c = col_of(cur);
    // The reverse step: (0, 30) to (19, 15). Position 0 was handled above, so the column can't go
    // negative.
    if (r < 0) {
      r = 19;
      c -= kDirectoryColumnStep;
    }
    cur = position(static_cast<uint8_t>(r), static_cast<uint8_t>(c));
  });
}

void CUR_RIGHT(Program& prog) {
  move_bar(prog, [](uint16_t& cur) {
    int c = col_of(cur) + kDirectoryColumnStep;
    // Wraps within the row: 45 + 15 = 60 becomes column 0.
    if (c == 60) c = 0;
    cur = position(row_of(cur), static_cast<uint8_t>(c));
  });
}

void CUR_LEFT(Program& prog) {
  move_bar(prog, [](uint16_t& cur) {
    const int c = col_of(cur) == 0 ? 45 : col_of(cur) - kDirectoryColumnStep;
    cur = position(row_of(cur), static_cast<uint8_t>(c));
  });
}

void CUR_HOME(Program& prog) {
  move_bar(prog, [](uint16_t& cur) { cur = 0; });
}

void GET_SCAN(Program& prog, uint8_t scan) {
  const bool directory = prog.P.CUR_FLAG == DIRECTORY_MODE;
  switch (scan) {
    case kScanDown: CUR_DOWN(prog); break;
    case kScanUp: CUR_UP(prog); break;
    case kScanRight:
      if (directory) CUR_RIGHT(prog);
      break;
    case kScanLeft:
      if (directory) CUR_LEFT(prog);
      break;
    case kScanHome:
      if (directory) CUR_HOME(prog);
      break;
    default: break;
  }
}

}  // namespace eprom
