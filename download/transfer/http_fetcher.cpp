/*
 * Turns one GET into a read by the range reader: header lines gather in a local AnswerHead, which
 * goes to the sink before the body bytes do, and the reader's end is mapped to a FetchEnd.
 */
#include "download/transfer/http_fetcher.h"

#include <algorithm>

FetchEnd HttpFetcher::Fetch(const FetchRequest& request, FetchSink& sink) {
  AnswerHead head;
  RangeSink reading{.onHeaderLine =
                        [&head](std::string_view line) {
                          ReadHeaderLine(head, line);
                          return true;
                        },
                    .onHead = [&](long) { return sink.onHead(head); },
                    .onBody = [&sink](std::string_view bytes) { return sink.onBody(bytes); }};
  // A negative offset becomes 0, since the cast to unsigned would make it a huge one.
  const RangeRequest range{.url = request.url,
                           .offset = static_cast<std::uint64_t>(std::max<std::int64_t>(request.offset, 0)),
                           .validator = request.validator};
  switch (reader_.Read(range, reading)) {
    case RangeEnd::Whole: return FetchEnd::Whole;
    case RangeEnd::Stopped: return FetchEnd::Stopped;
    // The caller is not told these two apart.
    case RangeEnd::Broken:
    case RangeEnd::Refused: break;
  }
  return FetchEnd::Broken;
}
