// QDApp - window side
// QDDUIPlatformPanel: the save, open and choose-folder panels asked for by worker threads.
#import "QDDUIPlatformPanel.h"

#import "QDDUIModalModel.h"
#import "QDNotificationNames.h"
#include "QDObjectMonitor.h"

namespace
{

// Where a panel opens and what it presets, from a request's directory path.
struct SPanelStart
{
    NSString* objDirectory = nil;
    NSString* objFile = nil;
    // The extension of the file (possibly empty); nil when the path names no file.
    NSString* objExtension = nil;
};

// A folder opens the panel in it; a file in its folder with its name preset (the extension apart);
// a path that does not exist (or none) presets nothing.
SPanelStart PanelStartForPath(NSString* path)
{
    SPanelStart start;
    BOOL bFolder = NO;
    if (path == nil || ![[NSFileManager defaultManager] fileExistsAtPath:path isDirectory:&bFolder])
        return start;
    if (bFolder)
    {
        start.objDirectory = path;
        return start;
    }
    start.objDirectory = [path stringByDeletingLastPathComponent];
    start.objFile = [[path lastPathComponent] stringByDeletingPathExtension];
    start.objExtension = [path pathExtension];
    return start;
}

// An open panel for one file (not a folder) or one folder (not a file), resolving aliases.
NSOpenPanel* OpenPanelChoosingFiles(BOOL bFiles)
{
    NSOpenPanel* panel = [NSOpenPanel openPanel];
    [panel setCanChooseFiles:bFiles];
    [panel setCanChooseDirectories:!bFiles];
    [panel setAllowsMultipleSelection:NO];
    [panel setResolvesAliases:YES];
    return panel;
}

// Runs a panel application-modal; its answer, NSCancelButton when it raised (the request then ends
// as cancelled rather than never).
template <class TRun>
NSInteger RunPanel(TRun&& run)
{
    try
    {
        // It waits for the user: the application comes to the front with it.
        [NSApp activateIgnoringOtherApps:YES];
        return run();
    }
    catch (...)
    {
        return NSCancelButton;
    }
}

} // namespace

@interface QDDUIPlatformPanel (QDDUIPlatformPanelRequest)
// The request: armed, handed to the main-thread method without waiting, waited for; the chosen
// path (nil when cancelled), or the path held now when a panel is showing already.
- (NSString*)RequestPanel:(SEL)method
                directory:(NSString*)directory
                    types:(NSArray*)types
         windowController:(NSWindowController*)windowController;
// The path of the last panel, under the object's lock (a second requester reads it while the main
// thread may set it).
- (NSString*)SelectedPath;
- (void)SetSelectedPath:(NSString*)path;
@end

@implementation QDDUIPlatformPanel

- (id)init
{
    self = [super init];
    if (self == nil)
        return nil;
    m_objDUIModalModel = [[QDDUIModalModel alloc] init];
    if (m_objDUIModalModel == nil)
    {
        [self release];
        return nil;
    }
    return self;
}

- (void)dealloc
{
    [m_objDUIModalModel release];
    [m_objSelectedPath release];
    [super dealloc];
}

- (NSString*)ShowSavePanelForDirectory:(NSString*)directory
                               caption:(NSString*)caption
                                 types:(NSArray*)types
                      windowController:(NSWindowController*)windowController
{
    return [self RequestPanel:@selector(ShowSavePanelWithInfo:) directory:directory types:types
             windowController:windowController];
}

- (NSString*)ShowOpenPanelForDirectory:(NSString*)directory
                               caption:(NSString*)caption
                                 types:(NSArray*)types
                      windowController:(NSWindowController*)windowController
{
    return [self RequestPanel:@selector(ShowOpenPanelWithInfo:) directory:directory types:types
             windowController:windowController];
}

- (NSString*)ShowChooseFolderPanelForDirectory:(NSString*)directory windowController:(NSWindowController*)windowController
{
    return [self RequestPanel:@selector(ShowChooseFolderPanelWithInfo:) directory:directory types:nil
             windowController:windowController];
}

@end

@implementation QDDUIPlatformPanel (QDDUIPlatformPanelPrivate)

- (void)ShowSavePanelWithInfo:(NSDictionary*)info
{
    NSSavePanel* panel = [NSSavePanel savePanel];
    const NSInteger answer = RunPanel([&] {
        const SPanelStart start = PanelStartForPath([info objectForKey:DUIDirectoryPath]);
        NSArray* types = [info objectForKey:DUIFileTypeList];
        [panel setCanSelectHiddenExtension:NO];
        if (start.objExtension != nil)
            [panel setRequiredFileType:start.objExtension];
        if ([types count] > 0)
            [panel setRequiredFileType:[types objectAtIndex:0]];
        return [panel runModalForDirectory:start.objDirectory file:start.objFile];
    });
    [self SavePanelSheetDidEnd:panel returnCode:answer contextInfo:NULL];
}

- (void)ShowOpenPanelWithInfo:(NSDictionary*)info
{
    NSOpenPanel* panel = OpenPanelChoosingFiles(YES);
    const NSInteger answer = RunPanel([&] {
        const SPanelStart start = PanelStartForPath([info objectForKey:DUIDirectoryPath]);
        return [panel runModalForDirectory:start.objDirectory file:start.objFile types:[info objectForKey:DUIFileTypeList]];
    });
    [self OpenPanelSheetDidEnd:panel returnCode:answer contextInfo:NULL];
}

- (void)ShowChooseFolderPanelWithInfo:(NSDictionary*)info
{
    NSOpenPanel* panel = OpenPanelChoosingFiles(NO);
    const NSInteger answer = RunPanel([&] {
        return [panel runModalForDirectory:[info objectForKey:DUIDirectoryPath] file:nil
                                     types:[info objectForKey:DUIFileTypeList]];
    });
    [self OpenPanelSheetDidEnd:panel returnCode:answer contextInfo:NULL];
}

- (void)SavePanelSheetDidEnd:(NSSavePanel*)panel returnCode:(NSInteger)returnCode contextInfo:(void*)contextInfo
{
    if (returnCode == NSOKButton)
        [self SetSelectedPath:[panel filename]];
    [m_objDUIModalModel OnEndWithReturn:static_cast<int>(returnCode)];
}

- (void)OpenPanelSheetDidEnd:(NSOpenPanel*)panel returnCode:(NSInteger)returnCode contextInfo:(void*)contextInfo
{
    NSArray* chosen = returnCode == NSOKButton ? [panel filenames] : nil;
    if ([chosen count] > 0)
        [self SetSelectedPath:[chosen objectAtIndex:0]];
    [m_objDUIModalModel OnEndWithReturn:static_cast<int>(returnCode)];
}

@end

@implementation QDDUIPlatformPanel (QDDUIPlatformPanelRequest)

- (NSString*)RequestPanel:(SEL)method
                directory:(NSString*)directory
                    types:(NSArray*)types
         windowController:(NSWindowController*)windowController
{
    NSMutableDictionary* info = [NSMutableDictionary dictionary];
    if (windowController != nil)
        [info setObject:windowController forKey:DUIWindowController];
    if (directory != nil)
        [info setObject:directory forKey:DUIDirectoryPath];
    if (types != nil)
        [info setObject:types forKey:DUIFileTypeList];
    if (![m_objDUIModalModel ArmModal])
        return [self SelectedPath];
    [self SetSelectedPath:nil];
    if ([NSThread isMainThread])
    {
        // The panel runs here and has ended when the call returns.
        [self performSelector:method withObject:info];
    }
    else
    {
        // Also while a modal panel or a mouse drag runs the main thread's loop.
        NSArray* modes = [NSArray arrayWithObjects:NSDefaultRunLoopMode, NSModalPanelRunLoopMode,
                                                   NSEventTrackingRunLoopMode, nil];
        [self performSelectorOnMainThread:method withObject:info waitUntilDone:NO modes:modes];
    }
    [m_objDUIModalModel OnBegin];
    CQDObjectMonitor monitor(self);
    return m_objSelectedPath;
}

- (NSString*)SelectedPath
{
    CQDObjectMonitor monitor(self);
    return [[m_objSelectedPath retain] autorelease];
}

- (void)SetSelectedPath:(NSString*)path
{
    CQDObjectMonitor monitor(self);
    NSString* old = m_objSelectedPath;
    m_objSelectedPath = [path copy];
    [old release];
}

@end
