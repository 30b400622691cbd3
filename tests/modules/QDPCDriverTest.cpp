// The QDPC driver inside the engine: definitions loaded from the "QDPC" document on first use,
// released at terminate, protocol objects made and deleted, and the device state they read.
#include <gtest/gtest.h>

#include <string>

#include "QDMDQDPC.h"
#include "QDModuleController.h"
#include "QDModuleParamCollection.h"
#include "QDPC.h"
#include "QDProperty.h"
#include "QDTarget.h"
#include "support/ModuleEngine.h"

namespace
{

// Builds a real engine from in-memory XML documents and drives the QDPC driver through it, with no
// transport involved. Each test creates its own CModuleEngine and gets the driver through the
// controller's GetModule, which is the point where the document is parsed and a format error
// surfaces. The later tests go from the driver to a CQDPC protocol object, first through
// NewInstance and then on the stack, and let it read a target's properties along the paths that
// the document's KeyProperty entries name. Targets are destroyed by the test before the engine
// goes out of scope.
const char* const kDocument = "<QDPC>"
                              "<PacketList name=\"Probe\">"
                              "<Function deviceType=\"00\" function=\"0100\" packetType=\"P\"/>"
                              "<Function deviceType=\"00\" function=\"0200\" packetType=\"P\"/>"
                              "</PacketList>"
                              "<KeyProperty name=\"QDPCVersion\" propertyPath=\"QDPC.Version\"/>"
                              "<KeyProperty name=\"DeviceNumber\" propertyPath=\"QDPC.DeviceNumber\"/>"
                              "<KeyProperty name=\"EncryptionMode\" propertyPath=\"QDPC.EncryptionMode\"/>"
                              "<KeyProperty name=\"EncryptionType\" propertyPath=\"QDPC.EncryptionType\"/>"
                              "<KeyProperty name=\"MACAddress\" propertyPath=\"MACAddress\"/>"
                              "<VersionMap char=\"9\" varsionNumber=\"9\"/>"
                              "</QDPC>";

// The cast gives null both when the controller returns no module and when the module is of another
// class, so the tests assert on the result before using it where loading itself is in question.
CQDMDQDPC* Driver(CModuleEngine& engine)
{
    return dynamic_cast<CQDMDQDPC*>(engine.Controller()->GetModule("QDMDQDPC"));
}

TEST(QDPCDriverTest, LoadsTheQDPCDocumentAndReleasesItAtTerminate)
{
    CModuleEngine engine(std::map<std::string, std::string>{{"QDPC", kDocument}});
    CQDMDQDPC* driver = Driver(engine);
    ASSERT_NE(nullptr, driver);
    EXPECT_EQ(2, driver->GetPacketCount("Probe"));
    EXPECT_EQ(9, driver->VersionCharToNumber('9'));
    ASSERT_NE(nullptr, driver->GetKeyPropertyPath("MACAddress"));

    // Terminate drops the packet lists, so the count for "Probe" falls from 2 to 0, but the key
    // property paths survive it. Code that runs after terminate may still look up a path and must
    // not take a non-null path as a sign that the driver is initialised.
    CQDModuleParamCollection params;
    driver->Terminate(&params);
    EXPECT_FALSE(driver->IsInitialized());
    EXPECT_EQ(0, driver->GetPacketCount("Probe"));
    EXPECT_NE(nullptr, driver->GetKeyPropertyPath("MACAddress")) << "key properties stay";
}

TEST(QDPCDriverTest, WithoutTheDocumentThereIsNothingToRun)
{
    // An engine without a "QDPC" document is a valid state: the driver still reports itself
    // initialised and an unknown list simply counts 0 packets. This differs from a document that
    // is present but malformed, which throws.
    CModuleEngine engine({});
    CQDMDQDPC* driver = Driver(engine);
    ASSERT_NE(nullptr, driver);
    EXPECT_TRUE(driver->IsInitialized());
    EXPECT_EQ(0, driver->GetPacketCount("Probe"));
}

TEST(QDPCDriverTest, ABadDocumentLeavesTheDriverUninitialised)
{
    // The empty list name is what makes the document invalid. The exception leaves GetModule
    // before the assignment to module takes place, so the null it started with is still there for
    // the last check.
    CModuleEngine engine(std::map<std::string, std::string>{{"QDPC", "<QDPC><PacketList name=\"\"/></QDPC>"}});
    CQDModule* module = nullptr;
    try
    {
        module = engine.Controller()->GetModule("QDMDQDPC");
    }
    catch (EQDException* e)
    {
        TQDExceptionHolder holder(e);
        EXPECT_EQ("EQDDefineFormatException", std::string(e->GetName().GetBuffer()));
    }
    EXPECT_EQ(nullptr, module);
}

TEST(QDPCDriverTest, MakesProtocolObjectsOfItsOwn)
{
    CModuleEngine engine(std::map<std::string, std::string>{{"QDPC", kDocument}});
    CQDMDQDPC* driver = Driver(engine);
    IQDModInstanceIF* object = driver->NewInstance();
    auto* protocol = dynamic_cast<CQDPC*>(object);
    ASSERT_NE(nullptr, protocol);
    EXPECT_EQ(driver, protocol->GetDriver());
    // The object goes back through the interface pointer that NewInstance returned, not through
    // the cast one. A null pointer is accepted as well, so callers need no check of their own.
    driver->DeleteInstance(object);
    driver->DeleteInstance(nullptr);
}

TEST(QDPCDriverTest, ReadsTheDeviceStateFromTheTarget)
{
    CModuleEngine engine(std::map<std::string, std::string>{{"QDPC", kDocument}});
    CQDMDQDPC* driver = Driver(engine);
    CQDPC protocol(driver);
    CQDTarget* target = engine.Api().NewTarget();
    CQDModuleParamCollection params;
    params.SetTarget(target);
    CQDProperty* root = target->GetRootProperty();

    // Nonzero values are set first so that the zeros below prove that ReadDeviceState overwrites
    // the old state. If it left fields alone when their property is absent, the 1s and the old MAC
    // address would show through.
    protocol.SetDeviceState(5, 1, 1, 1, CQDMACAddress("010203040506"));
    protocol.ReadDeviceState(&params);
    EXPECT_EQ(0, protocol.GetDeviceVersion()) << "no version property: the map's value of byte 0";
    EXPECT_EQ(0, protocol.GetEncryptionMode());
    EXPECT_EQ(0, protocol.GetEncryptionType());
    EXPECT_EQ(0, protocol.GetDeviceNumber());
    EXPECT_TRUE(protocol.GetMACAddress().IsEmpty());

    // The version property holds a character that goes through the version map: 'F' becomes 1
    // although the document only maps '9', so the driver has entries beyond the document's. The
    // device number 0x81 has its top bit set and must come back as 129, not as a negative number.
    root->FindProperty("QDPC.Version", true)->SetByte('F');
    root->FindProperty("QDPC.DeviceNumber", true)->SetByte(0x81);
    root->FindProperty("QDPC.EncryptionMode", true)->SetByte(1);
    root->FindProperty("QDPC.EncryptionType", true)->SetByte(2);
    root->FindProperty("MACAddress", true)->SetString(CQDString("00-11-22-33-44-55"));
    protocol.ReadDeviceState(&params);
    EXPECT_EQ(1, protocol.GetDeviceVersion());
    EXPECT_EQ(0x81, protocol.GetDeviceNumber());
    EXPECT_EQ(1, protocol.GetEncryptionMode());
    EXPECT_EQ(2, protocol.GetEncryptionType());
    EXPECT_EQ("00:11:22:33:44:55", std::string(protocol.GetMACAddress().ToString(":", true).GetBuffer()));

    // The address may be stored as text with separators or as six raw bytes, and both end up as
    // the same kind of CQDMACAddress. 'Z' has no entry in the version map and gives -1, which is
    // distinct from the 0 that an absent property gives.
    root->FindProperty("MACAddress", true)->SetBinary("\x0A\x0B\x0C\x0D\x0E\x0F", 6);
    root->FindProperty("QDPC.Version", true)->SetByte('Z');
    protocol.ReadDeviceState(&params);
    EXPECT_EQ("0A:0B:0C:0D:0E:0F", std::string(protocol.GetMACAddress().ToString(":", true).GetBuffer()));
    EXPECT_EQ(-1, protocol.GetDeviceVersion()) << "a character without entry";

    // Both lookups pass true as the last argument and still get null: a key that the document
    // doesn't declare has no path to look up, and without a target there is no property tree to
    // search.
    EXPECT_EQ(nullptr, protocol.GetKeyProperty(target, "CipherType", true)) << "no entry for the key";
    EXPECT_EQ(nullptr, protocol.GetKeyProperty(nullptr, "MACAddress", true));
    target->Destroy(false);
}

} // namespace
