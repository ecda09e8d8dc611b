#pragma once
// Which catalogue ROMs an image is: the ROM itself, or what the usual dumping and wiring
// mistakes make of it. Each way an image can stand for a ROM gives a size and a CRC-32 to
// look up in the catalogues' indexes; what is found there is then checked by SHA-1.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "archive/dat_index.h"

namespace eprom {

struct ImageToIdentify {
  std::string name;  // as the user gave it, for the lines told
  std::vector<uint8_t> bytes;
};

// How an image stands for a catalogue's ROM.
enum class Likeness {
  kExact,         // the image is the ROM
  kPartOfImage,   // one half or quarter of the image is the ROM
  kRepeated,      // the ROM repeats across the image: a smaller part read as a larger type
  kBytesOfImage,  // the image's even or odd bytes are the ROM
  kByteSwapped,   // the ROM with each pair of bytes the other way round
  kInverted,      // the ROM with every bit the other way
  kPartFilled,    // the image is one half or quarter of the ROM, the rest of it blank or 00
  kPartDoubled,   // the image is one half or quarter of the ROM, which holds it over and over
  kPartOfPair,    // the image and another are the ROM's halves, or its even and odd bytes;
                  // or it and three more, given in order, are the ROM's quarters
};

struct Way {
  Likeness likeness = Likeness::kExact;
  uint32_t part = 0;                  // which half or quarter, from 0 (even bytes 0, odd 1)
  uint32_t parts = 0;                 // 2 or 4 (a half or a quarter); the times a ROM repeats
  uint8_t fill = 0xFF;                // kPartFilled: what the rest of the ROM holds
  bool interleaved = false;           // kPartOfPair: even and odd bytes rather than halves
  std::string other;                  // kPartOfPair: the other image's name
  std::vector<std::string> quarters;  // kPartOfPair of four: the images, in the ROM's order
};

struct Identified {
  Way way;
  std::string dat;  // the catalogue's file
  DatEntry entry;
  bool sha1_checked = false;  // the catalogue gives the ROM's SHA-1 (and it agrees)
};

// What size and CRC-32 agree with but SHA-1 does not: told, but no match.
struct Collision {
  Way way;
  std::string dat;
  DatEntry entry;
};

struct ImageIdentity {
  std::string image;
  uint64_t size = 0;
  uint32_t crc = 0;
  Sha1 sha1{};
  std::vector<Identified> found;  // exact ones first, then as Likeness orders them
  std::vector<Collision> collisions;
  // Found nothing, but the catalogues hold ROMs twice or four times its size: it may be one
  // part of such a ROM, which only the other parts given with it can show.
  uint64_t larger_size = 0;
};

// Every image against every catalogue. DatError where a catalogue no longer reads as it did.
std::vector<ImageIdentity> identify(std::span<const ImageToIdentify> images,
                                    std::span<const DatIndex> dats);

// The lines told of one image: the first says what it is ("fw.bin: exactly \"a.6e\" of
// \"pacman\" (arcade.dat)..."), the others (to be indented) what else was found.
std::vector<std::string> identity_lines(const ImageIdentity& identity);
// A short phrase for a verdict and a record: "\"a.6e\" of \"pacman\" (arcade.dat), exactly".
std::string identity_phrase(const Identified& found, uint64_t image_size);
// "exact", "part-of-image", "repeated", ...: for the job record.
std::string likeness_name(Likeness likeness);

}  // namespace eprom
