/*
 * Reads the GL state that earlier frames leave behind into a plain record, and writes such a
 * record back into GL. Both directions walk the same capability list: reading appends one flag per
 * entry and writing pairs flag i with entry i, so the order of that list is part of the record's
 * meaning. Values are copied as GL reports them, while textures are kept by name alone.
 */
#include "director/gl_state_record.h"

#include <GL/gl.h>

#include <iterator>

// Every capability the show switches (initGlState, the recipes and what they call).
static const GLenum capabilities[] = {GL_DEPTH_TEST, GL_BLEND,         GL_FOG,          GL_LIGHTING,
                                      GL_LIGHT1,     GL_TEXTURE_2D,    GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T,
                                      GL_CULL_FACE,  GL_ALPHA_TEST,    GL_SCISSOR_TEST, GL_COLOR_MATERIAL,
                                      GL_NORMALIZE};

GlStateRecord recordGlState()
{
    GlStateRecord s;
    glGetIntegerv(GL_MATRIX_MODE, &s.matrixMode);
    glGetFloatv(GL_PROJECTION_MATRIX, s.projection);
    glGetFloatv(GL_MODELVIEW_MATRIX, s.modelview);
    glGetFloatv(GL_TEXTURE_MATRIX, s.texture);
    glGetFloatv(GL_CURRENT_COLOR, s.colour);
    // The list in a fresh record is empty, so these appends line up with the capabilities: flag 0
    // is GL_DEPTH_TEST and flag 5 is GL_TEXTURE_2D.
    for (GLenum cap : capabilities) s.enabled.push_back(glIsEnabled(cap) ? 1 : 0);
    glGetIntegerv(GL_BLEND_SRC, &s.blendSource);
    glGetIntegerv(GL_BLEND_DST, &s.blendDestination);
    glGetIntegerv(GL_DEPTH_FUNC, &s.depthFunction);
    GLboolean writes = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &writes);
    s.depthWrites = writes == GL_TRUE;
    glGetFloatv(GL_FOG_COLOR, s.fogColour);
    glGetFloatv(GL_FOG_START, &s.fogStart);
    glGetFloatv(GL_FOG_END, &s.fogEnd);
    glGetFloatv(GL_FOG_DENSITY, &s.fogDensity);
    glGetIntegerv(GL_FOG_MODE, &s.fogMode);
    glGetLightfv(GL_LIGHT1, GL_POSITION, s.lightPosition);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, s.clearColour);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &s.boundTexture);
    glGetIntegerv(GL_SCISSOR_BOX, s.scissor);
    return s;
}

void applyGlState(const GlStateRecord& s)
{
    // The light's place is kept in eye coordinates: set under an identity modelview it stays so.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glLightfv(GL_LIGHT1, GL_POSITION, s.lightPosition);
    glMatrixMode(GL_TEXTURE);
    glLoadMatrixf(s.texture);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(s.projection);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(s.modelview);
    // The recorded mode comes back only after all three matrices are loaded, since each load goes
    // to whichever matrix is selected.
    glMatrixMode(GLenum(s.matrixMode));
    glColor4fv(s.colour);
    // Stops at the shorter of the two lists, so a record with no flags leaves every capability as
    // it stands.
    for (size_t i = 0; i < std::size(capabilities) && i < s.enabled.size(); ++i) {
        if (s.enabled[i]) glEnable(capabilities[i]);
        else glDisable(capabilities[i]);
    }
    glBlendFunc(GLenum(s.blendSource), GLenum(s.blendDestination));
    glDepthFunc(GLenum(s.depthFunction));
    glDepthMask(s.depthWrites ? GL_TRUE : GL_FALSE);
    glFogfv(GL_FOG_COLOR, s.fogColour);
    glFogf(GL_FOG_START, s.fogStart);
    glFogf(GL_FOG_END, s.fogEnd);
    glFogf(GL_FOG_DENSITY, s.fogDensity);
    glFogi(GL_FOG_MODE, s.fogMode);
    glClearColor(s.clearColour[0], s.clearColour[1], s.clearColour[2], s.clearColour[3]);
    // Only the name was recorded, so the texture must still exist with its picture.
    glBindTexture(GL_TEXTURE_2D, GLuint(s.boundTexture));
    glScissor(s.scissor[0], s.scissor[1], s.scissor[2], s.scissor[3]);
}
