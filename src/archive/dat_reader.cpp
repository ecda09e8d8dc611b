/*
 * Reads a catalogue from memory or from a file through one loop, read_dat(), which settles the
 * form and then feeds the matching parser. Bytes are buffered only until the first one past white
 * space and a byte order mark is seen; after that each piece goes straight to the parser. The
 * parser calls the visitor while it is being fed, so ROMs may have been told before a later fault
 * throws.
 */
#include "archive/dat_reader.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "archive/dat_fields.h"
#include "archive/dat_parsers.h"

namespace eprom {

namespace {

constexpr std::size_t kPiece = 1u << 16;

class TextSource final : public DatSource {
 public:
  explicit TextSource(std::string_view text) : text_(text) {}
  std::size_t read(char* to, std::size_t room) override {
    const std::size_t n = std::min(room, text_.size());
    std::memcpy(to, text_.data(), n);
    text_.remove_prefix(n);
    return n;
  }

 private:
  std::string_view text_;
};

class FileSource final : public DatSource {
 public:
  FileSource(std::FILE* file, const std::string& name) : file_(file), name_(name) {}
  std::size_t read(char* to, std::size_t room) override {
    const std::size_t n = std::fread(to, 1, room, file_);
    // fread gives 0 both at the end and on failure. Only ferror tells them apart, and without it a
    // broken read would pass for the end of the file.
    if (n == 0 && std::ferror(file_))
      throw DatError(name_ + ": cannot be read: " + std::strerror(errno));
    return n;
  }

 private:
  std::FILE* file_;
  // A reference, so the name must outlive the source; read_dat_file's path does.
  const std::string& name_;
};

// Where the content starts past white space and a UTF-8 byte order mark; npos while there is
// nothing but those.
std::size_t content_start(std::string_view text) {
  constexpr std::string_view kMark = "\xEF\xBB\xBF";
  // Text shorter than the mark that matches its beginning is undecided, and so is empty text. A
  // first piece of just EF must wait for more.
  if (text.size() < kMark.size() && kMark.substr(0, text.size()) == text)
    return std::string_view::npos;  // the mark may go on in the next piece
  std::size_t i = 0;
  if (text.substr(0, 3) == kMark) i = 3;
  while (i < text.size() &&
         (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n'))
    ++i;
  return i < text.size() ? i : std::string_view::npos;
}

}  // namespace

DatFormat read_dat(DatSource& source, const std::string& name, DatVisitor& visitor) {
  std::vector<char> piece(kPiece);
  // The first pieces are kept until the content shows its form.
  std::string head;
  std::size_t start = std::string_view::npos;
  // The whole head is looked at again after each piece, because the mark or the white space may
  // run over from one piece to the next.
  while (start == std::string_view::npos) {
    const std::size_t n = source.read(piece.data(), piece.size());
    if (n == 0) break;
    head.append(piece.data(), n);
    start = content_start(head);
  }
  if (start == std::string_view::npos) throw DatError(dat_place(name, 0) + "empty: not a DAT file");
  const DatFormat format = head[start] == '<' ? DatFormat::kXml : DatFormat::kText;
  const std::unique_ptr<DatParser> parser = format == DatFormat::kXml
                                                ? make_xml_dat_parser(name, visitor)
                                                : make_text_dat_parser(name, visitor);
  std::string_view first = head;
  // The text parser knows no byte order mark and would take it as the start of the first block's
  // name. The XML parser is given the content with its mark.
  if (format == DatFormat::kText && first.substr(0, 3) == "\xEF\xBB\xBF") first.remove_prefix(3);
  parser->feed(first);
  // `first` looks into this buffer, so it can be let go only once feed() has returned.
  head.clear();
  head.shrink_to_fit();
  while (const std::size_t n = source.read(piece.data(), piece.size()))
    parser->feed({piece.data(), n});
  parser->finish();
  return format;
}

DatFormat read_dat_text(std::string_view text, const std::string& name, DatVisitor& visitor) {
  TextSource source(text);
  return read_dat(source, name, visitor);
}

DatFormat read_dat_file(const std::string& path, DatVisitor& visitor) {
  // The pointer closes the file on every way out, also when the parser or the visitor throws.
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                             &std::fclose);
  if (!file) throw DatError(path + ": cannot be read: " + std::strerror(errno));
  FileSource source(file.get(), path);
  return read_dat(source, path, visitor);
}

}  // namespace eprom
