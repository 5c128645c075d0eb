// Affine matrices, Euler XYZ angles and quaternion conversions.
//
// THE CONVENTION (every transform of the library rests on it)
//
// - A matrix is sixteen doubles in four rows; m[r][c] is row r, column c.
// - Points are ROW vectors: p' = x*row0 + y*row1 + z*row2 + row3.
//   Row i (i = 0, 1, 2) is the image of axis i, so its length is the scaling
//   along that axis; row 3 (columns 0..2) is the translation. Column 3 is
//   (0, 0, 0, 1) in an affine matrix and the affine functions neither read
//   nor write it (MatrixSetIdentity and MatrixClear set it).
// - "A then B" is the stored-array product A*B (p*(A*B) = (p*A)*B).
// - MatrixMultAffine(out, A, B) gives B*A: B IS APPLIED FIRST, then A.
//   MatrixMult33 and MatrixMult44 follow the same argument order. The class
//   products YMoxXMatrix M * N and YXMatrix M * N also apply N first.
//   Worked example: R = rotation (0, 0, 90), T = translation (1, 0, 0).
//     MatrixMultAffine(out, R, T)  -> T then R: origin -> (1,0,0) -> (0, 1, 0)
//     MatrixMultAffine(out, T, R)  -> R then T: origin -> (0,0,0) -> (1, 0, 0)
//     YMoxXMatrix(R) * YMoxXMatrix(T) == the first; child-to-world is
//     MatrixMultAffine(global, parentGlobal, local) ("local then parent").
//   A caller that wants "a first, then b" (a x b in row-vector words) calls
//   MatrixMultAffine(out, b, a).
// - MatrixInverseMult(out, M, N) gives N then the inverse of M (N*M^-1):
//   the transform N expressed relative to M.
// - Transform-rotation-scaling: a matrix built from T, R, S applies the
//   scaling first, then the rotation, then the translation: the 3x3 part is
//   the rotation's rows each multiplied by its scaling component, row 3 = T.
//   A negative scaling comes back from MatrixGetScaling as three negated
//   lengths when the matrix is left-handed (one mirrored axis and three
//   mirrored axes differ only by a half turn, which the rotation takes up),
//   and as positive lengths when an even number of axes was mirrored.
//   Example: diag(-1, 1, 1) -> scaling (-1, -1, -1), rotation (180, 0, 0).
// - Euler triples are (x, y, z) degrees applied X, then Y, then Z. The
//   extraction snaps to y = +-90, z = 0 once |m[0][2]| >= 0.999999 (y within
//   0.081 degrees of +-90), so a matrix that close to the gimbal comes back
//   turned by up to that much; SetT and SetS of YMoxXMatrix rebuild the
//   rotation through this extraction.
// - Quaternions are (x, y, z, w), w the scalar part, identity (0, 0, 0, 1);
//   QuaternionToMatrix normalises. QuaternionToMatrix(p*q) = q then p.
// - WHAT IS COPIED AND COMPARED:
//     MatrixCopy                   twelve affine elements (3x3 + translation);
//                                  column 3 of the destination stays
//     plain YMathMatrix assignment all sixteen elements
//     YMoxXMatrix copy, = and
//       construction from a matrix twelve affine elements (= keeps this
//                                  matrix's column 3, construction starts
//                                  from the identity)
//     YMoxXMatrix::Copy            all sixteen elements
//     YXMatrix copy and =          all sixteen elements
//     YMoxXMatrix ==               twelve affine elements within 1e-6
//     YXMatrix ==                  all sixteen elements within 1e-6
//   For affine matrices (column 3 = 0, 0, 0, 1) all of these agree, so code
//   written for "copy the sixteen doubles" gets the same result.
// - CALLERS DESCRIBED IN OTHER WORDS. Some callers describe these
//   functions with another argument order, product order, copy extent or
//   result. The functions behave as stated in this file; such a caller gets
//   the result its own description asks for as follows.
//
//   1. Product and argument order. The output comes first and the operand
//      written LAST is applied FIRST: MatrixMultAffine(out, A, B) = B*A, as
//      are MatrixMult33 and MatrixMult44.
//        wanted                                   call
//        "a x b, a applied first" (stored a*b)    MatrixMultAffine(out, b, a)
//        the same written "(a, b, out)"           MatrixMultAffine(out, b, a)
//        "child local under parent global"        MatrixMultAffine(out, parent, local)
//        "matrix := R x matrix" (stored R*matrix) MatrixMultAffine(matrix, matrix, R)
//      Worked example: a = rotation (0, 0, 90), b = translation (1, 0, 0),
//      wanted "a first, then b", which takes the origin to (1, 0, 0):
//        MatrixMultAffine(out, b, a)  origin -> (0,0,0) -> (1, 0, 0)   right
//        MatrixMultAffine(out, a, b)  origin -> (1,0,0) -> (0, 1, 0)   wrong
//      and a literal call MatrixMultAffine(a, b, out) would overwrite a with
//      "out, then b". The same rule for the classes: M * N applies N first.
//
//   2. Relative transforms. MatrixInverseMult(out, A, B) = B*A^-1 (B first,
//      then the inverse of A): "B relative to A", also when described as
//      "(A, B, out): the inverse of A multiplied by B". A caller that wants
//      the stored-array product A^-1*B (the inverse of A applied FIRST)
//      calls MatrixInverseOrthogonal(inv, A), then MatrixMultAffine(out, B,
//      inv). Worked example: A = rotation (0, 0, 90), B = translation
//      (1, 0, 0): MatrixInverseMult(out, A, B) takes the origin to (1, 0, 0)
//      and turns it back by 90 degrees, to (0, -1, 0); A^-1*B takes it to
//      (1, 0, 0).
//
//   3. Copy extents. MatrixCopy and YMoxXMatrix copy construction and
//      assignment carry the twelve affine elements only; column 3 of the
//      destination keeps (0, 0, 0, 1) or what it held. A caller described
//      as "copies the sixteen elements" gets the same result for affine
//      matrices (column 3 = 0, 0, 0, 1 on both sides); where column 3 of a
//      source must travel too it writes dst = src on YMathMatrix, or uses
//      YMoxXMatrix::Copy. Worked example: src with [0][3] = 5 copied by
//      MatrixCopy into an identity gives [0][3] = 0; by dst = src, 5.
//      YMoxXMatrix == ignores column 3; YXMatrix == compares all sixteen.
//
//   4. GetRotationBetweenDirections (kernel/YRotation.h) answers a half turn
//      that reverses the direction for opposite directions: EXACTLY
//      (180, 0, 0), the half turn about X, when the direction is
//      perpendicular to X; callers that describe this case as "180 on each
//      axis" get that (note that the triple (180, 180, 180) applied X, Y, Z
//      is no turn at all). A direction with a part along X gets a half turn
//      about an axis in the XY plane instead, since the half turn about X
//      would leave it where it is. Worked example: from (0, 1, 0) to
//      (0, -1, 0) the answer is (180, 0, 0); from (1, 0, 0) to (-1, 0, 0)
//      it is the half turn about Y, which turns (1, 0, 0) onto (-1, 0, 0).
//
//   5. Rotation-order codes (YRotationOrder, kernel/YRotation.h) run 0..12:
//      0..11 are the Euler table, 12 is the swing-and-twist order. Callers
//      that know only 0..11 get the same results for those codes. The
//      ...ByOrder functions take 0..11 only. Codes outside a function's
//      range convert as code 0 (X, then Y, then Z). A node's enumeration
//      value v (0 "Euler XYZ" .. 6 "Spheric XYZ") is code 2*v
//      (YRotationOrder::FromEnumValue); passing v itself as a code is
//      wrong: "Euler XZY" is value 1 but code 2, and code 1 is X, Y, X.
//
//   6. EulerCompare (kernel/YRotation.h) compares the triples directly and
//      reduces modulo 360 only for the second-solution test, so
//      (370, 20, 30) and (10, 20, 30) DIFFER. A caller described as "every
//      angle within the tolerance modulo 360" first tests
//      |std::remainder(a.n - b.n, 360.0)| <= tol for n = x, y, z itself and
//      calls EulerCompare only when that fails. Worked example: (450, 0,
//      -90) against (90, 0, -90) with tolerance 1: EulerCompare gives 1,
//      the remainders are 0, 0, 0, so that caller counts them equal.
//
//   7. Other mappings:
//        "copy all sixteen doubles"          dst = src (YMathMatrix), or
//                                            YMoxXMatrix::Copy
//        "rotation b, then inverse of a"     MatrixMultiply33(out, a, b)
//        "MatrixGetRotation(matrix) -> angles"  MatrixGetRotation(out, matrix)
//      Output arguments come first (MatrixDecompose, which has three
//      outputs, takes its input first).
//
// Every free function writes into a caller's matrix or vector and returns
// it; unless said otherwise the result may be one of the arguments.
//
// Rows of length 0 (a zero scaling): the decompositions complete the missing
// rotation rows from the others (the scaling stays 0, so composing the parts
// again rebuilds the matrix), and MatrixInverseOrthogonal and
// MatrixInverseMult give 0 where the inverse would divide by that length.
// Decompositions and inverses give no NaN for a finite matrix, also when a
// row is so short that its squared length is subnormal.
#pragma once

#include "kernel/YVector.h"

// Sixteen doubles in four rows; the identity by default.
struct YMathMatrix {
    double m[4][4];

    YMathMatrix();
    // MatrixClear, then MatrixSetRotation: the pure rotation of the Euler
    // triple with translation 0.
    explicit YMathMatrix(const YMathVector3& euler);

    double* operator[](int row) { return m[row]; }
    const double* operator[](int row) const { return m[row]; }
    double* Buffer() { return &m[0][0]; }
    const double* Buffer() const { return &m[0][0]; }
};

// --- Whole-matrix set-up and copies -----------------------------------------
YMathMatrix& MatrixSetIdentity(YMathMatrix& m);
// Translation 0 and column 3 (0, 0, 0, 1); the 3x3 part is unchanged.
YMathMatrix& MatrixClear(YMathMatrix& m);
// Twelve affine elements; column 3 of dst unchanged.
YMathMatrix& MatrixCopy(YMathMatrix& dst, const YMathMatrix& src);
// The nine elements of the 3x3 part.
YMathMatrix& MatrixCopyRotation(YMathMatrix& dst, const YMathMatrix& src);

// --- Products (B applied first, then A) --------------------------------------
// out = B*A over the 3x3 part and the translation row; column 3 untouched.
YMathMatrix& MatrixMultAffine(YMathMatrix& out, const YMathMatrix& a, const YMathMatrix& b);
// out's 3x3 part = B*A of the 3x3 parts; everything else untouched.
YMathMatrix& MatrixMult33(YMathMatrix& out, const YMathMatrix& a, const YMathMatrix& b);
// out = B*A over all sixteen elements.
YMathMatrix& MatrixMult44(YMathMatrix& out, const YMathMatrix& a, const YMathMatrix& b);
// out's 3x3 part = b * transpose(a): entry [i][j] = sum_k b[i][k]*a[j][k].
// With pure rotations: b then the inverse of a. The rest of out untouched.
YMathMatrix& MatrixMultiply33(YMathMatrix& out, const YMathMatrix& a, const YMathMatrix& b);
// dst's 3x3 part = transpose of src's 3x3 part; the rest of dst untouched.
YMathMatrix& MatrixTranspose33(YMathMatrix& dst, const YMathMatrix& src);

// --- Inverses ------------------------------------------------------------------
// Inverse of M when its three rows are mutually orthogonal (rotation times
// scaling, with or without reflection); writes the 3x3 part and translation.
YMathMatrix& MatrixInverseOrthogonal(YMathMatrix& out, const YMathMatrix& m);
// out = N then the inverse of M (N*M^-1), M inverted as above; writes the 3x3
// part and translation.
YMathMatrix& MatrixInverseMult(YMathMatrix& out, const YMathMatrix& m, const YMathMatrix& n);

// --- Comparison ------------------------------------------------------------------
// 1 when any of the twelve affine elements (3x3 part and translation row) of
// a and b differ by more than tol, else 0; an element that is not a number
// counts as different. Column 3 is not compared.
int MatrixCompare(const YMathMatrix& a, const YMathMatrix& b, double tol);

// --- Points -----------------------------------------------------------------------
// x*row0 + y*row1 + z*row2 + row3.
YMathVector3& MatrixTransformPoint(YMathVector3& out, const YMathMatrix& m, const YMathVector3& p);
// x*row0 + y*row1 + z*row2 (no translation).
YMathVector3& MatrixRotateVector(YMathVector3& out, const YMathMatrix& m, const YMathVector3& v);

// --- Translation and rotation -----------------------------------------------------
YMathVector3& MatrixGetTranslation(YMathVector3& out, const YMathMatrix& m);
YVector4& MatrixGetTranslation(YVector4& out, const YMathMatrix& m);   // w untouched
YMathMatrix& MatrixSetTranslation(YMathMatrix& m, double x, double y, double z);
YMathMatrix& MatrixSetTranslation(YMathMatrix& m, const YMathVector3& t);
// Writes the 3x3 part with the pure rotation of the triple (degrees, X then
// Y then Z); translation and column 3 untouched.
YMathMatrix& MatrixSetRotation(YMathMatrix& m, const YMathVector3& euler);
YMathMatrix& MatrixSetRotation(YMathMatrix& m, double x, double y, double z);
// MatrixSetTranslation, then MatrixSetRotation.
YMathMatrix& MatrixSetTR(YMathMatrix& m, const YMathVector3& t, const YMathVector3& euler);
// Euler triple of a matrix whose rows are unit length; y within -90..90,
// x and z within -180..180; at |m[0][2]| >= 0.999999 z is 0.
YMathVector3& MatrixToEulerXYZ(YMathVector3& out, const YMathMatrix& m);
YVector4& MatrixToEulerXYZ(YVector4& out, const YMathMatrix& m);       // w untouched

// --- Scaling and decomposition ------------------------------------------------------
// (row0 x row1) . row2 >= 0; left-handed is its negation (not a number counts
// as left-handed).
bool MatrixIsRightHanded(const YMathMatrix& m);
bool MatrixIsLeftHanded(const YMathMatrix& m);
// The three row lengths, all three negated when M is left-handed.
YMathVector3& MatrixGetScaling(YMathVector3& out, const YMathMatrix& m);
YVector4& MatrixGetScaling(YVector4& out, const YMathMatrix& m);       // w untouched
// Euler triple of M's rotation: rows divided by the signed lengths of
// MatrixGetScaling (a reflection becomes a proper rotation), then
// MatrixToEulerXYZ.
YMathVector3& MatrixGetRotation(YMathVector3& out, const YMathMatrix& m);
YVector4& MatrixGetRotation(YVector4& out, const YMathMatrix& m);      // w untouched
// Row i of the 3x3 part of M times component i of s; the rest of out untouched.
YMathMatrix& MatrixScaleRows33(YMathMatrix& out, const YMathMatrix& m, const YMathVector3& s);
// All sixteen elements: the 3x3 part is the rotation of the Euler triple r
// (as MatrixSetRotation) with row i times s[i], row 3 = t, column 3
// (0, 0, 0, 1). Scaling first, then rotation, then translation.
YMathMatrix& ComposeTransformMatrix(YMathMatrix& out, const YMathVector3& t, const YMathVector3& r,
                                    const YMathVector3& s);
// The three rows of the 3x3 part divided by their lengths (a zero row stays
// zero); the rest of out untouched.
YMathMatrix& MatrixNormalizeRows(YMathMatrix& out, const YMathMatrix& m);
// Row i of M's 3x3 part := row i of R times the present length of M's row i.
YMathMatrix& MatrixApplyRowLengths(YMathMatrix& m, const YMathMatrix& r);
// Translation = row 3, scaling = the three row lengths, rotation rows = M's
// rows divided by them; only the 3x3 part of rotation is written.
void MatrixDecompose(const YMathMatrix& m, YMathVector3& translation, YMathMatrix& rotation,
                     YMathVector3& scaling);
// As MatrixDecompose, but a left-handed M gets all three lengths negated
// (the rotation is then proper).
void MatrixDecomposeSigned(const YMathMatrix& m, YMathVector3& translation, YMathMatrix& rotation,
                           YMathVector3& scaling);
// 3x3 part = rotation's rows times the scaling components, row 3 =
// translation; column 3 untouched.
YMathMatrix& MatrixCompose(YMathMatrix& out, const YMathVector3& translation, const YMathMatrix& rotation,
                           const YMathVector3& scaling);
// Signed row lengths of M, then diag(s), then M^-1 (M*diag(s)*M^-1, M
// inverted as by MatrixInverseOrthogonal): the scaling s given in M's frame.
YMathVector3& MatrixScalingInFrame(YMathVector3& out, const YMathMatrix& m, const YMathVector3& s);

// --- Quaternions ------------------------------------------------------------------------
// 3x3 part := rotation of q, normalised through 2/|q|^2; the zero quaternion
// gives the identity.
YMathMatrix& QuaternionToMatrix(YMathMatrix& out, const YMathQuaternion& q);
// Quaternion of the rotation of M (unit rows). Whenever the trace test
// passes w > 0; 180 degree turns come back with w = 0.
YMathQuaternion& QuaternionFromMatrix(YMathQuaternion& q, const YMathMatrix& m);
// Hamilton product p*q (p on the left); out may be p or q.
YMathQuaternion& QuaternionMultiply(YMathQuaternion& out, const YMathQuaternion& p, const YMathQuaternion& q);

// ---------------------------------------------------------------------------
// YMoxXMatrix: the affine transform class (translation, rotation, scaling).
// Its only member is the sixteen doubles of YMathMatrix and it converts to
// YMathMatrix& without change of layout, so every free function above takes
// it. It carries the twelve affine elements only: construction from a
// matrix, copy, assignment and every matrix it returns leave column 3 at
// (0, 0, 0, 1) (assignment: as it was in this matrix). Copy() and Buffer()
// reach all sixteen. Not polymorphic.
class YMoxXMatrix {
public:
    YMoxXMatrix() {}
    YMoxXMatrix(const YMoxXMatrix& other);
    YMoxXMatrix(const YMathMatrix& other);
    // Identity, then 3x3 part = rotation of r with row i times s[i], row 3 = t
    // (w of each vector ignored).
    YMoxXMatrix(const YVector4& t, const YVector4& r, const YVector4& s);

    YMoxXMatrix& operator=(const YMoxXMatrix& other);
    YMoxXMatrix& operator=(const YMathMatrix& other);
    // All sixteen elements.
    YMoxXMatrix& Copy(const YMathMatrix& other);

    YMoxXMatrix& SetIdentity();
    // As the constructor, but column 3 is left as it was.
    YMoxXMatrix& SetTRS(const YVector4& t, const YVector4& r, const YVector4& s);
    YMoxXMatrix& SetTQS(const YVector4& t, const YMoxVector4& q, const YVector4& s);

    double Get(int r, int c) const { return mMatrix.m[r][c]; }
    YVector4 GetRow(int r) const;
    YVector4 GetColumn(int c) const;

    YVector4 GetT() const;     // translation, w 0
    YVector4 GetR() const;     // MatrixGetRotation, w 0
    YVector4 GetS() const;     // MatrixGetScaling, w 0
    // Quaternion of the pure rotation rebuilt from GetR (no reflection).
    YMoxVector4 GetQ() const;

    // Replace one part; the 3x3 part is rebuilt from the decomposition, so
    // shear never survives; column 3 stays.
    YMoxXMatrix& SetT(const YVector4& t);
    YMoxXMatrix& SetR(const YVector4& r);
    YMoxXMatrix& SetS(const YVector4& s);
    YMoxXMatrix& SetQ(const YMoxVector4& q);

    // x*row0 + y*row1 + z*row2 + row3, w 0.
    YVector4 MultT(const YVector4& p) const;
    // Euler triple of (rotation of r, then this); w 0.
    YVector4 MultR(const YVector4& r) const;
    // Signed scaling of (diag(s), then this); w 0.
    YVector4 MultS(const YVector4& s) const;
    // Quaternion of this 3x3 part (rows not normalised) times q.
    YMoxVector4 MultQ(const YMoxVector4& q) const;

    // 3x3 part times the scalar; every other element that of the identity.
    YMoxXMatrix operator*(double s) const;
    YMoxXMatrix operator/(double s) const;
    // 3x3 part times the scalar; the other elements unchanged.
    YMoxXMatrix& operator*=(double s);
    YMoxXMatrix& operator/=(double s);
    // 3x3 part and translation negated.
    YMoxXMatrix operator-() const;
    // n then this (n*this).
    YMoxXMatrix operator*(const YMoxXMatrix& n) const;
    YMoxXMatrix& operator*=(const YMoxXMatrix& n);
    YMoxXMatrix Inverse() const;
    // 3x3 part transposed; the translation row takes [0][3], [1][3], [2][3].
    YMoxXMatrix Transpose() const;

    // The twelve affine elements each within 1e-6; column 3 not compared.
    bool operator==(const YMoxXMatrix& n) const;
    bool operator!=(const YMoxXMatrix& n) const { return !(*this == n); }

    double* Buffer() { return mMatrix.Buffer(); }
    const double* Buffer() const { return mMatrix.Buffer(); }
    operator YMathMatrix&() { return mMatrix; }
    operator const YMathMatrix&() const { return mMatrix; }

private:
    YMathMatrix mMatrix;
};

// ---------------------------------------------------------------------------
// YXMatrix: a general 4x4 matrix; every operation carries all sixteen
// elements. No translation/rotation/scaling getters and no inverse.
class YXMatrix {
public:
    YXMatrix() {}
    YXMatrix(const YMathMatrix& other) : mMatrix(other) {}
    YXMatrix(const YVector4& t, const YVector4& r, const YVector4& s);
    YXMatrix(const YVector4& t, const YMoxVector4& q, const YVector4& s);

    YXMatrix& SetIdentity();
    YXMatrix& SetTRS(const YVector4& t, const YVector4& r, const YVector4& s);
    YXMatrix& SetTQS(const YVector4& t, const YMoxVector4& q, const YVector4& s);

    double Get(int r, int c) const { return mMatrix.m[r][c]; }
    YXMatrix& Set(int r, int c, double value)
    {
        mMatrix.m[r][c] = value;
        return *this;
    }
    YVector4 GetRow(int r) const;
    YVector4 GetColumn(int c) const;
    YXMatrix& SetRow(int r, const YVector4& v);
    YXMatrix& SetColumn(int c, const YVector4& v);

    YXMatrix operator-() const;
    YXMatrix Transpose() const;
    YXMatrix operator+(const YXMatrix& n) const;
    YXMatrix operator-(const YXMatrix& n) const;
    YXMatrix& operator+=(const YXMatrix& n);
    YXMatrix& operator-=(const YXMatrix& n);
    // n then this (n*this) over all sixteen elements.
    YXMatrix operator*(const YXMatrix& n) const;
    YXMatrix& operator*=(const YXMatrix& n);

    // All sixteen elements each within 1e-6.
    bool operator==(const YXMatrix& n) const;
    bool operator!=(const YXMatrix& n) const { return !(*this == n); }

    double* Buffer() { return mMatrix.Buffer(); }
    const double* Buffer() const { return mMatrix.Buffer(); }
    operator YMathMatrix&() { return mMatrix; }
    operator const YMathMatrix&() const { return mMatrix; }

private:
    YMathMatrix mMatrix;
};

static_assert(sizeof(YMathMatrix) == 16 * sizeof(double), "sixteen packed doubles");
static_assert(sizeof(YMoxXMatrix) == 16 * sizeof(double), "same storage as YMathMatrix");
static_assert(sizeof(YXMatrix) == 16 * sizeof(double), "same storage as YMathMatrix");
