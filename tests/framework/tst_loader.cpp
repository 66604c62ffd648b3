/*
 * Tests TDescriptionLoader, which builds a form's components from a JSON description.
 * realDescriptionBuildsTheTree loads the real window through TestWindow. It checks component
 * order, parents, the action link, several properties and which events got handlers.
 * brokenDescriptionsNameTheFault loads hand-written descriptions into TTestForm and expects an
 * EDescriptionError. The message gives the file name, the dotted path from Form1 to the faulty
 * component, its class in parentheses, and then the fault. The classes must be registered in
 * initTestCase before any load, because the loader looks each "class" string up by name.
 */
#include <QRegularExpression>
#include <QTest>

#include "TestWindow.h"
#include "framework/core/Exception.h"
#include "framework/loader/TClassRegistry.h"
#include "framework/loader/TDescriptionLoader.h"

namespace {

// A small window to load hand-written descriptions into.
class TTestForm : public TForm {
public:
    // The fields and handlers are published under these names so a description can bind components
    // to fields and events to handlers. The handlers do nothing: only their signatures matter, for
    // the row where a handler does not fit its event.
    explicit TTestForm(TComponent* owner) : TForm(owner) {
        PublishField("Button1", Button1);
        PublishField("Ellipse1", Ellipse1);
        PublishHandler("Button1Click", &TTestForm::Button1Click);
        PublishHandler("ImageMouseDown", &TTestForm::ImageMouseDown);
    }
    void Button1Click(TObject*) {}
    void ImageMouseDown(TObject*, TMouseButton, TShiftState, float, float) {}

    TButton* Button1 = nullptr;
    TButton* Ellipse1 = nullptr;  // deliberately of another class than stored
};

// Wraps the given comma-separated child objects in a root Form1 of class TTestForm, so each row
// writes only the part that is faulty.
QByteArray describe(const QString& children) {
    return QStringLiteral(R"({"name": "Form1", "class": "TTestForm", "children": [%1]})")
        .arg(children)
        .toUtf8();
}

}  // namespace

// The window description: the real one builds the whole tree; a broken one
// fails naming what is wrong and where.
class LoaderTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // RegisterUnit1Classes covers the real window's classes, and TTestForm is added for the
        // hand-written rows. "TGauge" is never registered, which the unknown-class row relies on.
        RegisterUnit1Classes();
        TClassRegistry::Instance().Register<TTestForm>("TTestForm", "TForm");
    }

    void realDescriptionBuildsTheTree() {
        // The chart's decode, started before the window is built, is the
        // one the chart view takes.
        QTest::failOnWarning(QRegularExpression("was not used"));
        TestWindow w;
        TForm1& f = w.form();
        QStringList names;
        // The names are compared as an ordered list. Panel1's children come right after it and
        // before OpenDialog1, so the loader must keep the description's order, nested children
        // included.
        for (TComponent* c : f.Components()) names << c->Name();
        QCOMPARE(names, QStringList({"Panel1", "Button1", "Button3", "ArcDial1", "SpinBox2",
                                     "Switch1", "OpenDialog1", "Timer1", "Image1", "Ellipse1",
                                     "ActionList1", "TakePhotoFromLibraryAction1"}));
        // The five strip controls have Panel1 as parent, while Panel1, Image1 and Ellipse1 are
        // top-level and form Controls() in that order. Non-visual components such as Timer1 appear
        // only in Components().
        for (TControl* c : {static_cast<TControl*>(f.Button1), static_cast<TControl*>(f.Button3),
                            static_cast<TControl*>(f.ArcDial1), static_cast<TControl*>(f.SpinBox2),
                            static_cast<TControl*>(f.Switch1)})
            QCOMPARE(c->ParentControl(), f.Panel1);
        QCOMPARE(f.Panel1->ParentControl(), nullptr);
        QCOMPARE(f.Image1->ParentControl(), nullptr);
        QCOMPARE(f.Ellipse1->ParentControl(), nullptr);
        QCOMPARE(f.Controls(), std::vector<TControl*>({f.Panel1, f.Image1, f.Ellipse1}));
        QCOMPARE(f.ActionList1->Actions(), std::vector<TAction*>({f.TakePhotoFromLibraryAction1}));
        // The "Action" property, given as a name, is resolved to the action object held by
        // ActionList1.
        QCOMPARE(f.Button3->Action(), f.TakePhotoFromLibraryAction1);
        QCOMPARE(f.TakePhotoFromLibraryAction1->Category(), QStringLiteral("Media Library"));
        QCOMPARE(f.SpinBox2->Cursor(), TCursor::crIBeam);
        QCOMPARE(f.SpinBox2->InteractiveGestures(), QStringList({"LongTap", "DoubleTap"}));
        QCOMPARE(f.Panel1->TabOrder(), 1);
        QCOMPARE(f.Switch1->TabOrder(), 0);
        QCOMPARE(f.ArcDial1->TabOrder(), 6);
        // Events named in the description end up bound to callable handlers. Ellipse1 gets none
        // for OnMouseDown, so its function stays empty.
        QVERIFY(bool(f.Button1->OnClick));
        QVERIFY(bool(f.ArcDial1->OnChange));
        QVERIFY(bool(f.Switch1->OnSwitch));
        QVERIFY(bool(f.Timer1->OnTimer));
        QVERIFY(bool(f.Image1->OnMouseDown));
        QVERIFY(bool(f.TakePhotoFromLibraryAction1->OnDidFinishTaking));
        QVERIFY(!f.Ellipse1->OnMouseDown);
        // The description's picture list gives exactly one entry, at scale 1.
        QCOMPARE(f.Image1->MultiResBitmap().Count(), 1);
        QCOMPARE(f.Image1->MultiResBitmap().Item(0).Scale(), 1.0f);
        // Once the load has returned, no component is left in its loading state.
        for (TComponent* c : f.Components()) QVERIFY(!c->IsLoading());
    }

    void brokenDescriptionsNameTheFault_data() {
        QTest::addColumn<QByteArray>("description");
        QTest::addColumn<QString>("message");
        const QString button = R"({"name": "Button1", "class": "TButton", %1})";
        // Every message follows one shape: "test.json: ", the path from Form1, the class in
        // parentheses, then the fault.
        QTest::newRow("unknown class")
            << describe(R"({"name": "Gauge1", "class": "TGauge"})")
            << R"(test.json: Form1.Gauge1 (TGauge): unknown class "TGauge")";
        QTest::newRow("unknown property")
            << describe(button.arg(R"("properties": {"Colour": "xFF000000"})"))
            << R"(test.json: Form1.Button1 (TButton): unknown property "Colour")";
        // A fault inside a nested property is named by its dotted path, "Position.Z".
        QTest::newRow("unknown nested property")
            << describe(button.arg(R"("properties": {"Position": {"X": 1, "Z": 2}})"))
            << R"(test.json: Form1.Button1 (TButton): unknown property "Position.Z")";
        QTest::newRow("unknown handler")
            << describe(button.arg(R"("events": {"OnClick": "Button1Klick"})"))
            << R"(test.json: Form1.Button1 (TButton): unknown handler "Button1Klick")";
        QTest::newRow("unknown event")
            << describe(button.arg(R"("events": {"OnWobble": "Button1Click"})"))
            << R"(test.json: Form1.Button1 (TButton): unknown event "OnWobble")";
        // ImageMouseDown has the mouse-event signature, so it cannot be bound to OnClick, whose
        // handler takes only a sender.
        QTest::newRow("handler of the wrong kind")
            << describe(button.arg(R"("events": {"OnClick": "ImageMouseDown"})"))
            << R"(test.json: Form1.Button1 (TButton): handler "ImageMouseDown" does not fit event "OnClick")";
        QTest::newRow("value of the wrong kind")
            << describe(button.arg(R"("properties": {"Text": 5})"))
            << R"(test.json: Form1.Button1 (TButton): property "Text" must be a string)";
        QTest::newRow("unknown enumeration value")
            << describe(button.arg(R"("properties": {"Align": "Middle"})"))
            << R"(test.json: Form1.Button1 (TButton): unknown value "Middle" for property "Align")";
        QTest::newRow("missing action")
            << describe(button.arg(R"("properties": {"Action": "Nowhere1"})"))
            << R"(test.json: Form1.Button1 (TButton): no action named "Nowhere1")";
        QTest::newRow("nested child")
            << describe(R"({"name": "Panel1", "class": "TPanel", "children": [)"
                        R"({"name": "Dial1", "class": "TArcDial", "properties": {"Tilt": 1}}]})")
            << R"(test.json: Form1.Panel1.Dial1 (TArcDial): unknown property "Tilt")";
        // The form's Ellipse1 field is a TButton pointer, so a TEllipse component of that name
        // cannot be stored in it.
        QTest::newRow("field of another class")
            << describe(R"({"name": "Ellipse1", "class": "TEllipse"})")
            << R"(test.json: Form1.Ellipse1 (TEllipse): the window's field "Ellipse1" is of another class)";
        // A TTimer cannot hold children. The path still runs through Timer1 to the child that was
        // refused.
        QTest::newRow("child of a non-visual component")
            << describe(R"({"name": "Timer1", "class": "TTimer", "children": [)"
                        R"({"name": "Panel1", "class": "TPanel"}]})")
            << R"(test.json: Form1.Timer1.Panel1 (TPanel): "Timer1" can't hold "Panel1")";
        QTest::newRow("duplicate name")
            << describe(
                   R"({"name": "Panel1", "class": "TPanel"}, {"name": "Panel1", "class": "TPanel"})")
            << R"(test.json: Form1.Panel1 (TPanel): the name is already taken)";
        // The root names TForm1 while the form being loaded is a TTestForm, so the fault is told
        // at the root, "Form1 (TForm1)".
        QTest::newRow("window of another class")
            << QByteArray(R"({"name": "Form1", "class": "TForm1"})")
            << R"(test.json: Form1 (TForm1): the window is not of class "TForm1")";
        // Pictures are read ahead of building the window; their faults are
        // still told in their place, after any fault before them.
        const QString image =
            R"({"name": "Image1", "class": "TImage", "properties": {"MultiResBitmap": %1}})";
        // The picture's file name is reported joined to "./", the folder it is looked up in.
        QTest::newRow("missing picture")
            << describe(image.arg(R"([{"Width": 4, "Height": 4, "Picture": "nowhere.png"}])"))
            << R"(test.json: Form1.Image1 (TImage): cannot read the picture "./nowhere.png")";
        // Button1 comes before Image1 among the children, so its property fault is the one
        // reported, not the missing picture.
        QTest::newRow("fault before a missing picture")
            << describe(button.arg(R"("properties": {"Colour": "xFF000000"})") + u',' +
                        image.arg(R"([{"Width": 4, "Height": 4, "Picture": "nowhere.png"}])"))
            << R"(test.json: Form1.Button1 (TButton): unknown property "Colour")";
        QTest::newRow("pictures not in a list")
            << describe(image.arg(R"({"Picture": "nowhere.png"})"))
            << R"(test.json: Form1.Image1 (TImage): property "MultiResBitmap" must be a list)";
        // Every field the window publishes gets its component, by the exact
        // name: a misspelt one fails at once, not at the first handler using
        // it.
        QTest::newRow("field without its component")
            << describe(R"({"name": "Buton1", "class": "TButton"})")
            << R"(test.json: Form1 (TTestForm): no component named "Button1" for the window's field)";
        QTest::newRow("names match exactly, case included")
            << describe(R"({"name": "button1", "class": "TButton"})")
            << R"(test.json: Form1 (TTestForm): no component named "Button1" for the window's field)";
        // "action1" differs from "Action1" only in case and still finds no action.
        QTest::newRow("references match exactly, case included")
            << describe(R"({"name": "ActionList1", "class": "TActionList", "children": [)"
                        R"({"name": "Action1", "class": "TAction"}]}, )" +
                        button.arg(R"("properties": {"Action": "action1"})"))
            << R"(test.json: Form1.Button1 (TButton): no action named "action1")";
        // Truncated JSON. The empty message makes the check look only at the message's start, so
        // the parser's own detail after it may vary.
        QTest::newRow("not JSON") << QByteArray("{\"name\": ") << "";
    }
    void brokenDescriptionsNameTheFault() {
        QFETCH(QByteArray, description);
        QFETCH(QString, message);
        TTestForm form(nullptr);
        // QFAIL is reached only when Load returns. An exception of another type escapes this catch
        // and also fails the test.
        try {
            TDescriptionLoader().Load(form, description, "test.json");
            QFAIL("the description loaded");
        } catch (const EDescriptionError& e) {
            if (message.isEmpty())
                QVERIFY2(e.Message().startsWith("test.json: not a readable description"),
                         qPrintable(e.Message()));
            else
                QCOMPARE(e.Message(), message);
        }
    }
};

QTEST_MAIN(LoaderTest)
#include "tst_loader.moc"
