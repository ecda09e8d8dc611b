#pragma once
// The image files the menu's operations read and write, as the job record names them: a file
// read into the buffer (a load), and one written from it under its name (a save, which writes
// a new file beside the old and renames it over it once every byte is on the disk). A handle
// that failed a call gives no note: the record's file fault tells that story.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "record/job_record.h"

namespace eprom {

class ImageFileNotes {
 public:
  // A file opened for reading, made, or made as the temporary file of a save.
  void opened(uint16_t handle, const std::string& name);
  void created(uint16_t handle, const std::string& name, bool temporary);
  // Bytes read from or written to the file.
  void moved(uint16_t handle, const uint8_t* data, uint32_t count);
  void failed(uint16_t handle);
  // The file is closed: a file read, or one written under its own name, gives its note.
  std::optional<ImageNote> closed(uint16_t handle);
  // A temporary file closed whole has taken its name.
  std::optional<ImageNote> renamed(const std::string& from, const std::string& to);
  void deleted(const std::string& name) { written_.erase(name); }

 private:
  struct Open {
    ImageNote note;
    bool temporary = false;
    bool failed = false;
  };
  std::map<uint16_t, Open> open_;
  std::map<std::string, ImageNote> written_;  // temporary files closed whole, by their names
};

}  // namespace eprom
