// Logiqx XML through expat, which reads the file as it is fed and does the entities, both
// quote styles and the encodings; no external entity or DTD is ever fetched.

#include <expat.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "archive/dat_fields.h"
#include "archive/dat_parsers.h"

namespace eprom {

namespace {

bool is_set_element(const char* name) {
  return std::strcmp(name, "game") == 0 || std::strcmp(name, "machine") == 0;
}

// Turns each <rom> inside a set into one visitor call. start() and ended() keep a depth count and
// a stack of open sets between them, so the element nesting has to be followed even for elements
// that are otherwise ignored.
class XmlDatParser final : public DatParser {
 public:
  XmlDatParser(const std::string& name, DatVisitor& visitor)
      : name_(name), visitor_(visitor), parser_(XML_ParserCreate(nullptr)) {
    if (parser_ == nullptr) throw DatError(name_ + ": out of memory");
    XML_SetUserData(parser_, this);
    XML_SetElementHandler(parser_, &XmlDatParser::started, &XmlDatParser::ended);
  }
  // expat holds a pointer to this object as its user data and the destructor frees the handle, so
  // a copy would free it twice.
  XmlDatParser(const XmlDatParser&) = delete;
  XmlDatParser& operator=(const XmlDatParser&) = delete;
  ~XmlDatParser() override { XML_ParserFree(parser_); }

  void feed(std::string_view piece) override { parse(piece, false); }
  void finish() override { parse({}, true); }

 private:
  void parse(std::string_view piece, bool last) {
    // expat takes an int's worth at a time.
    constexpr std::size_t kMost = std::numeric_limits<int>::max() / 2;
    // The body runs once even for an empty piece, which is how finish() gets the end of the input
    // to expat. Only the last slice of the last piece is marked final.
    do {
      const std::size_t n = std::min(piece.size(), kMost);
      const bool final_piece = last && n == piece.size();
      if (XML_Parse(parser_, piece.data(), static_cast<int>(n), final_piece ? 1 : 0) !=
          XML_STATUS_OK)
        fail_with_parser_error();
      piece.remove_prefix(n);
    } while (!piece.empty());
    if (last && !seen_root_) throw DatError(dat_place(name_, 0) + "not a DAT file: no elements");
  }

  [[noreturn]] void fail_with_parser_error() {
    // A handler that stopped the parser has left its own exception, which says more than expat's
    // bare "aborted" and keeps its type when rethrown.
    if (failure_) std::rethrow_exception(failure_);
    const uint64_t line = XML_GetCurrentLineNumber(parser_);
    throw DatError(dat_place(name_, line) +
                   "not well-formed XML: " + XML_ErrorString(XML_GetErrorCode(parser_)));
  }

  // What a handler finds wrong stops the parser; the parse then throws it, outside expat.
  void stop(std::exception_ptr failure) {
    // The first failure is kept: expat may still call the end handler after a stop, as for an
    // empty element.
    if (!failure_) failure_ = std::move(failure);
    XML_StopParser(parser_, XML_FALSE);
  }
  void stop(const std::string& message) {
    stop(std::make_exception_ptr(DatError(dat_place(name_, line()) + message)));
  }
  uint64_t line() const { return XML_GetCurrentLineNumber(parser_); }

  // expat is C code, so no exception may unwind through it. Whatever start() or the visitor throws
  // is caught here and handed to stop().
  static void started(void* self, const XML_Char* element, const XML_Char** attributes) {
    auto* parser = static_cast<XmlDatParser*>(self);
    try {
      parser->start(element, attributes);
    } catch (...) {
      parser->stop(std::current_exception());
    }
  }
  static void ended(void* self, const XML_Char* element) {
    auto* parser = static_cast<XmlDatParser*>(self);
    // After the decrement depth_ is the value the element had when it started. With <datafile> at
    // 0 and <game> at 1, closing a <rom> gives 2 and leaves the set open; closing the <game> gives
    // 1 and pops it.
    --parser->depth_;
    if (!parser->sets_.empty() && parser->sets_.back().depth == parser->depth_) {
      parser->sets_.pop_back();
    }
    (void)element;
  }

  void start(const char* element, const char** attributes) {
    // Counted before any return, so that each end tag has a start to balance it.
    const int depth = depth_++;
    if (!seen_root_) {
      seen_root_ = true;
      if (std::strcmp(element, "datafile") != 0 && std::strcmp(element, "mame") != 0)
        return stop("not a DAT file: its outermost element is <" + std::string(element) +
                    ">, not <datafile>");
      return;
    }
    if (is_set_element(element)) {
      const char* set_name = nullptr;
      // expat gives attributes as name, value, name, value, ended by a null pointer.
      for (const char** a = attributes; a[0] != nullptr; a += 2)
        if (std::strcmp(a[0], "name") == 0) set_name = a[1];
      if (set_name == nullptr || *set_name == '\0')
        return stop("a <" + std::string(element) + "> without a name");
      sets_.push_back({set_name, depth});
      return;
    }
    if (std::strcmp(element, "rom") != 0) return;
    if (sets_.empty()) return stop("a <rom> outside any <game> or <machine>");
    fields_.clear();
    for (const char** a = attributes; a[0] != nullptr; a += 2)
      if (const std::string problem = fields_.take(a[0], a[1]); !problem.empty())
        return stop(problem);
    if (const std::string problem = fields_.missing(); !problem.empty()) return stop(problem);
    DatRom& rom = fields_.rom();
    rom.set = sets_.back().name;
    rom.line = line();
    visitor_.rom(rom);
    // Raised only after the visitor has had the ROM, so the visitor sees the number before the
    // increment.
    ++rom.ordinal;
  }

  struct OpenSet {
    std::string name;
    int depth = 0;
  };

  std::string name_;
  DatVisitor& visitor_;
  XML_Parser parser_;
  std::exception_ptr failure_;
  bool seen_root_ = false;
  int depth_ = 0;
  // Innermost last: a <rom> belongs to the back one, however many other elements lie between.
  std::vector<OpenSet> sets_;
  RomFields fields_;
};

}  // namespace

std::unique_ptr<DatParser> make_xml_dat_parser(const std::string& name, DatVisitor& visitor) {
  return std::make_unique<XmlDatParser>(name, visitor);
}

}  // namespace eprom
