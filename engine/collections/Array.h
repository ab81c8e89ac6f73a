#pragma once
// The framework's two sequence types.
//
// List<T> is growable: it is std::vector, so everything the standard library offers works on it.
// Array<T> has a fixed length: elements can be read, written and reordered, but nothing makes the
// array longer or shorter. Operations that change a length (ArrayExtensions::Add, RemoveAt, ...)
// return a new array and leave the caller to use it. Both are values: copying copies the elements.

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace VantorEngine {

template <class T>
using List = std::vector<T>;

template <class T>
class Array {
  using Storage = std::vector<T>;

 public:
  using value_type = T;
  using size_type = std::size_t;
  using difference_type = std::ptrdiff_t;
  using reference = typename Storage::reference;
  using const_reference = typename Storage::const_reference;
  using iterator = typename Storage::iterator;
  using const_iterator = typename Storage::const_iterator;

  Array() = default;
  // `length` empty values (the element type's default).
  explicit Array(std::size_t length) : mElements(length) {}
  Array(std::initializer_list<T> elements) : mElements(elements) {}
  explicit Array(List<T> elements) : mElements(std::move(elements)) {}
  template <std::input_iterator I, std::sentinel_for<I> S>
  Array(I first, S last) {
    for (; first != last; ++first) mElements.push_back(*first);
  }

  int Length() const { return static_cast<int>(mElements.size()); }
  bool IsEmpty() const { return mElements.empty(); }

  reference operator[](int index) { return mElements[static_cast<std::size_t>(index)]; }
  const_reference operator[](int index) const { return mElements[static_cast<std::size_t>(index)]; }
  // Checked access: an index outside the array throws std::out_of_range.
  reference At(int index) { return mElements.at(CheckedIndex(index)); }
  const_reference At(int index) const { return mElements.at(CheckedIndex(index)); }

  iterator begin() { return mElements.begin(); }
  iterator end() { return mElements.end(); }
  const_iterator begin() const { return mElements.begin(); }
  const_iterator end() const { return mElements.end(); }
  std::size_t size() const { return mElements.size(); }

  List<T> ToList() const { return mElements; }

  bool operator==(const Array& other) const { return mElements == other.mElements; }

 private:
  std::size_t CheckedIndex(int index) const {
    if (index < 0 || index >= Length())
      throw std::out_of_range("Array index " + std::to_string(index) + " is outside an array of length " +
                              std::to_string(Length()));
    return static_cast<std::size_t>(index);
  }

  Storage mElements;
};

template <class T>
Array(std::initializer_list<T>) -> Array<T>;

// So that `using namespace VantorEngine::Extensions` brings the sequence types with the helpers.
namespace Extensions {
using VantorEngine::Array;
using VantorEngine::List;
}  // namespace Extensions

}  // namespace VantorEngine
