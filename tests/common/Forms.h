#pragma once

#include "Unit1/Unit1.h"
#include "Unit2/Unit2.h"
#include "Unit3/Unit3.h"

#include <memory>

namespace testing {

// Creates the program's windows as start-up does (Form1, then Form2, then
// Form3, each also in its global) and destroys them again, the last created
// first, after clearing the globals.
class Forms {
public:
    enum Which { OnlyForm1 = 0, WithForm2 = 1, WithForm3 = 2, All = WithForm2 | WithForm3 };

    Forms() = default;
    Forms(const Forms&) = delete;
    Forms& operator=(const Forms&) = delete;
    ~Forms() { destroy(); }

    void create(int which = All) {
        destroy();
        m_form1 = std::make_unique<TForm1>();
        Form1 = m_form1.get();
        if (which & WithForm2) {
            m_form2 = std::make_unique<TForm2>();
            Form2 = m_form2.get();
        }
        if (which & WithForm3) {
            m_form3 = std::make_unique<TForm3>();
            Form3 = m_form3.get();
        }
    }

    void destroy() {
        if (m_form3)
            Form3 = nullptr;
        if (m_form2)
            Form2 = nullptr;
        if (m_form1)
            Form1 = nullptr;
        m_form3.reset();
        m_form2.reset();
        m_form1.reset();
    }

    TForm1* form1() const { return m_form1.get(); }
    TForm2* form2() const { return m_form2.get(); }
    TForm3* form3() const { return m_form3.get(); }

private:
    std::unique_ptr<TForm1> m_form1;
    std::unique_ptr<TForm2> m_form2;
    std::unique_ptr<TForm3> m_form3;
};

} // namespace testing
