#pragma once
// Small fixed-size vectors and matrices shared by the whole library, and a
// dense matrix for the linear-algebra routines.  Indices are 0-based:
// m[row][col] for the fixed forms, m(row, col) for Matrix.
#include <array>
#include <cassert>
#include <complex>
#include <cstddef>
#include <vector>

namespace orbelin {

template <class T>
using Vec3T = std::array<T, 3>;
template <class T>
using Mat3T = std::array<std::array<T, 3>, 3>;

using Vec3 = Vec3T<double>;
using Vec3F = Vec3T<float>;
using Vec3I = Vec3T<int>;
using Mat3 = Mat3T<double>;
using Mat3F = Mat3T<float>;
using Mat3I = Mat3T<int>;

// a == b component by component, for the inner loops over indices
// (std::array's operator== may call memcmp there).
template <class T>
constexpr bool Equal3(const Vec3T<T>& a, const Vec3T<T>& b) {
  return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

using Complex = std::complex<float>;
using ComplexDp = std::complex<double>;

// Dense rows x cols matrix, stored by rows.
template <class T>
class Matrix {
 public:
  Matrix() = default;
  Matrix(std::size_t rows, std::size_t cols, T value = T{})
      : rows_(rows), cols_(cols), data_(rows * cols, value) {}

  std::size_t rows() const { return rows_; }
  std::size_t cols() const { return cols_; }
  bool empty() const { return data_.empty(); }

  T& operator()(std::size_t i, std::size_t j) {
    assert(i < rows_ && j < cols_);
    return data_[i * cols_ + j];
  }
  const T& operator()(std::size_t i, std::size_t j) const {
    assert(i < rows_ && j < cols_);
    return data_[i * cols_ + j];
  }
  T* row(std::size_t i) { return data_.data() + i * cols_; }
  const T* row(std::size_t i) const { return data_.data() + i * cols_; }
  T* data() { return data_.data(); }
  const T* data() const { return data_.data(); }

  static Matrix identity(std::size_t n) {
    Matrix m(n, n);
    for (std::size_t i = 0; i < n; ++i) m(i, i) = T{1};
    return m;
  }

  friend bool operator==(const Matrix&, const Matrix&) = default;

 private:
  std::size_t rows_ = 0;
  std::size_t cols_ = 0;
  std::vector<T> data_;
};

}  // namespace orbelin
