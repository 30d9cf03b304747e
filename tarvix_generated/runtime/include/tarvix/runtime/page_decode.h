#pragma once
// A timeline page is decoded for its tweet records alone: members that no record reads (marked
// page_skip in the descriptions) are passed over while a PageDecode lives on the decoding thread, as if
// absent. A page holds thousands of them (cards, picture crops, edit state), each allocated and freed.

namespace tarvix::codec {

inline thread_local bool pageDecodeActive = false;
[[nodiscard]] inline bool decodingPage() { return pageDecodeActive; }
class PageDecode {
 public:
  PageDecode() : was_(pageDecodeActive) { pageDecodeActive = true; }
  ~PageDecode() { pageDecodeActive = was_; }
  PageDecode(const PageDecode&) = delete;
  PageDecode& operator=(const PageDecode&) = delete;

 private:
  bool was_;
};

// The part of a page being decoded (bits named by page_within in the descriptions): a model read in two
// places of a tweet, such as a medium marked in the text and the same medium attached, has other members
// read in each, and passes over the rest there.
inline thread_local unsigned pageParts = 0;
[[nodiscard]] inline bool decodingPageWithin(unsigned parts) { return pageDecodeActive && (pageParts & parts) != 0; }
class PageWithin {
 public:
  explicit PageWithin(unsigned part) : was_(pageParts) { pageParts = part; }
  ~PageWithin() { pageParts = was_; }
  PageWithin(const PageWithin&) = delete;
  PageWithin& operator=(const PageWithin&) = delete;

 private:
  unsigned was_;
};

}  // namespace tarvix::codec
