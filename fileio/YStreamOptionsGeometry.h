// The options of the geometry formats (OBJ, 3DS, DXF).
//
// YStreamOptionsBase is a table of options numbered 1 to 17 across the
// three formats, described well enough for a generic options dialog: per
// row a value, whether the format offers the option, whether it concerns
// import, export or both (EDirection), whether it is a heading, a switch or
// a choice (EKind), its label (a choice's alternatives joined by "~") and
// the number of the option it depends on. YStreamOptionsObj,
// YStreamOptions3ds and YStreamOptionsDxf fill their own rows in Reset;
// rows a format does not list keep the construction values and are not
// available. Row 0 exists and is never used.
//
// Accessors take the option number: setters ignore a number outside 1 to 17
// and answer the number given; getters answer 0, false, 2 (both), 0
// (heading), an empty label or 0 outside it. Made by whoever needs them,
// destroyed by their maker. One thread at a time.
#pragma once

#include <memory>

#include "fileio/YStreamOptions.h"
#include "kernel/YString.h"

class YStreamOptionsBase : public YStreamOptions {
    Y_CLASS_DECLARE(YStreamOptionsBase)

public:
    enum EDirection : int { eImport = 0, eExport = 1, eImportExport = 2 };
    enum EKind : int { eHeading = 0, eSwitch = 1, eChoice = 2 };
    // The option numbers.
    enum EOption : int {
        eCreateReferenceNode = 1,
        eForceTriangulation = 2,
        eEvaluateDeformations = 3,
        eWeldVertices = 4,
        eObjectDerivationHeading = 5,
        eObjectDerivation = 6, // choice: 0 Layer, 1 Block, 2 Entity
        eMaterials = 7,
        eTextureMapping = 8,
        eAnim = 9,
        eGeometries = 10,
        eLights = 11,
        eCamera = 12,
        eAmbientLight = 13,
        eRescale = 14,
        eReduceKeys = 15,
        eSmoothGroup = 16,
        eUVPerPolygon = 17,
        kFirstOption = 1,
        kLastOption = 17,
        kRowCount = 18,
    };

    // Every row at its construction values: value 0, not available, both
    // directions, a switch (row 0 a heading), no label, no dependency.
    YStreamOptionsBase();
    ~YStreamOptionsBase() override;
    YStreamOptionsBase(const YStreamOptionsBase&) = delete;
    YStreamOptionsBase& operator=(const YStreamOptionsBase&) = delete;

    // The default callbacks; the formats fill their rows after it.
    void Reset() override;
    // Whether the class keeps a take name (3DS only).
    virtual bool HasTakeName() const;

    // Copies the callbacks and every row (0 to 17); the take name and the
    // reserved values stay.
    void Assign(const YStreamOptionsBase& other);

    int GetOptionValue(int number) const;
    int SetOptionValue(int number, int value);
    bool IsOptionAvailable(int number) const;
    int SetOptionAvailable(int number, bool available);
    int GetOptionDirection(int number) const;
    int SetOptionDirection(int number, int direction);
    int GetOptionKind(int number) const;
    int SetOptionKind(int number, int kind);
    YString GetOptionLabel(int number) const;
    int SetOptionLabel(int number, const YString& label);
    int GetOptionDependency(int number) const;
    int SetOptionDependency(int number, int dependency);

    // Stored only when HasTakeName answers true.
    void SetTakeName(const char* name);
    // The take name, or null when the class keeps none.
    const char* GetTakeName() const;

    // Four values no format uses (4, false, false and 1 when made).
    int GetReservedA() const { return mReservedA; }
    void SetReservedA(int value) { mReservedA = value; }
    bool GetReservedB() const { return mReservedB; }
    void SetReservedB(bool value) { mReservedB = value; }
    bool GetReservedC() const { return mReservedC; }
    void SetReservedC(bool value) { mReservedC = value; }
    int GetReservedD() const { return mReservedD; }
    void SetReservedD(int value) { mReservedD = value; }

protected:
    // One row as a format lists it.
    struct RowDefault {
        int number;
        int value;
        int direction;
    };
    // Fills the listed rows: value, available, direction, and the kind,
    // label and dependency the option has in every format.
    void FillRows(const RowDefault* rows, int count);

private:
    struct Row {
        int value = 0;
        bool available = false;
        int direction = eImportExport;
        int kind = eSwitch;
        YString label;
        int dependency = 0;
    };
    static bool IsOptionNumber(int number) { return number >= kFirstOption && number <= kLastOption; }

    Row mRows[kRowCount];
    int mReservedA = 4;
    bool mReservedB = false;
    bool mReservedC = false;
    int mReservedD = 1;
    YString mTakeName;
};

// OBJ: rows 1 to 3.
class YStreamOptionsObj : public YStreamOptionsBase {
    Y_CLASS_DECLARE(YStreamOptionsObj)

public:
    static std::unique_ptr<YStreamOptionsObj> Create();
    YStreamOptionsObj();
    ~YStreamOptionsObj() override;
    void Reset() override;
};

// 3DS: rows 1 and 7 to 17, a take name and three further values.
class YStreamOptions3ds : public YStreamOptionsBase {
    Y_CLASS_DECLARE(YStreamOptions3ds)

public:
    static constexpr int kExtraCount = 3;

    static std::unique_ptr<YStreamOptions3ds> Create();
    YStreamOptions3ds();
    ~YStreamOptions3ds() override;
    void Reset() override;
    bool HasTakeName() const override;
    // The base's copy and the three further values.
    void Assign(const YStreamOptions3ds& other);

    // Numbers 0 to 2; others are ignored (set) or read as 0 (get).
    int GetExtraValue(int number) const;
    void SetExtraValue(int number, int value);

private:
    int mExtra[kExtraCount] = {};
};

// DXF: rows 1 to 6 and the object-derivation mode.
class YStreamOptionsDxf : public YStreamOptionsBase {
    Y_CLASS_DECLARE(YStreamOptionsDxf)

public:
    // The modes the reader asks for; the dialog's choice (option 6) numbers
    // them 0 Layer, 1 Block, 2 Entity.
    enum EDerivation : int { eByLayer = 0, eByEntity = 1, eByBlock = 2, kDerivationCount = 3 };

    static std::unique_ptr<YStreamOptionsDxf> Create();
    YStreamOptionsDxf();
    // Resets once more.
    ~YStreamOptionsDxf() override;
    void Reset() override;
    // The base's copy and the derivation mode.
    void Assign(const YStreamOptionsDxf& other);

    // Stores the mode and sets option 6 to the dialog's number for it, so
    // that GetObjectDerivation answers the mode set. False, nothing changed,
    // for a mode outside 0 to 2.
    [[nodiscard]] bool SetObjectDerivation(int mode);
    // When option 6 holds a dialog number (0 to 2), the mode becomes the one
    // it stands for; answers the mode.
    int GetObjectDerivation();

private:
    int mDerivation = eByLayer;
};
